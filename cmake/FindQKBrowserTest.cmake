# Finds what the browser page's test needs: Chromium, its WebDriver, and a Python 3 that
# can import selenium (Debian: chromium, chromium-driver, python3-selenium; Debian's
# selenium belongs to /usr/bin/python3, which is preferred to another python3 on PATH).
# Defines QKBrowserTest_FOUND, QK_CHROMIUM, QK_CHROMEDRIVER and QK_SELENIUM_PYTHON.
include(FindPackageHandleStandardArgs)

find_program(QK_CHROMIUM NAMES chromium chromium-browser)
find_program(QK_CHROMEDRIVER chromedriver)

include(QKPythonThatImports)
qk_python_that_imports(QK_SELENIUM_PYTHON selenium.webdriver "Python interpreter with selenium")

find_package_handle_standard_args(QKBrowserTest
  REQUIRED_VARS QK_CHROMIUM QK_CHROMEDRIVER QK_SELENIUM_PYTHON
  REASON_FAILURE_MESSAGE "needs chromium, chromium-driver and python3-selenium")
