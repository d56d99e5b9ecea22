# Finds what the browser page's test needs: Chromium, its WebDriver, and a Python 3 that
# can import selenium (Debian: chromium, chromium-driver, python3-selenium; Debian's
# selenium belongs to /usr/bin/python3, which is preferred to another python3 on PATH).
# Defines QKBrowserTest_FOUND, QK_CHROMIUM, QK_CHROMEDRIVER and QK_SELENIUM_PYTHON.
include(FindPackageHandleStandardArgs)

find_program(QK_CHROMIUM NAMES chromium chromium-browser)
find_program(QK_CHROMEDRIVER chromedriver)

if(NOT QK_SELENIUM_PYTHON)
  find_program(QK_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(QK_PATH_PYTHON3 python3)
  foreach(candidate IN ITEMS "${QK_SYSTEM_PYTHON3}" "${QK_PATH_PYTHON3}")
    if(candidate)
      execute_process(COMMAND "${candidate}" -c "import selenium.webdriver"
        RESULT_VARIABLE selenium_status OUTPUT_QUIET ERROR_QUIET)
      if(selenium_status EQUAL 0)
        set(QK_SELENIUM_PYTHON "${candidate}" CACHE FILEPATH "Python interpreter with selenium")
        break()
      endif()
    endif()
  endforeach()
endif()

find_package_handle_standard_args(QKBrowserTest
  REQUIRED_VARS QK_CHROMIUM QK_CHROMEDRIVER QK_SELENIUM_PYTHON
  REASON_FAILURE_MESSAGE "needs chromium, chromium-driver and python3-selenium")
