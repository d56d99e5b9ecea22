"""The public names: each one in the type stubs, with a docstring."""

import ast
import inspect
import re
from pathlib import Path

import pytest
import qktoolbox as qk

STUBS = ast.parse((Path(qk.__file__).parent / "__init__.pyi").read_text())
STUB_ALIASES = {"Rect", "ArrayLike", "PathType", "ImageLike", "Order"}


def described(obj):
    """The docstring without the signature lines that pybind11 writes by itself."""
    lines = (obj.__doc__ or "").splitlines()
    signature = re.compile(r"^(\d+\. )?\w+\(.*\)( -> .*)?$|^Overloaded function\.$")
    return "\n".join(line for line in lines if not signature.match(line.strip())).strip()


def stub_names(body):
    names = set()
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
        elif isinstance(node, ast.Assign):
            names.update(target.id for target in node.targets)
    return names


STUB_CLASSES = {node.name: node for node in STUBS.body if isinstance(node, ast.ClassDef)}
PUBLIC = sorted(name for name in dir(qk) if not name.startswith("_") and not inspect.ismodule(getattr(qk, name)))
CLASSES = [name for name in PUBLIC if inspect.isclass(getattr(qk, name)) and name != "PEAK_DTYPE"]


def public_members(cls):
    return sorted(name for name in vars(cls) if not name.startswith("_") or name in ("__getitem__", "__len__", "__iter__", "__contains__", "__array__", "__setitem__"))


def test_every_public_name_has_a_stub_and_every_stub_a_name():
    assert set(PUBLIC) == stub_names(STUBS.body) - STUB_ALIASES - {"__version__"}


@pytest.mark.parametrize("name", CLASSES)
def test_every_member_has_a_stub(name):
    members = set(public_members(getattr(qk, name)))
    assert members <= stub_names(STUB_CLASSES[name].body)


@pytest.mark.parametrize("name", [n for n in PUBLIC if callable(getattr(qk, n)) and n not in CLASSES])
def test_every_function_has_a_docstring(name):
    assert described(getattr(qk, name))


@pytest.mark.parametrize(
    "name, member", [(cls, member) for cls in CLASSES for member in public_members(getattr(qk, cls))]
)
def test_every_member_has_a_docstring(name, member):
    cls = getattr(qk, name)
    assert described(cls)
    assert described(vars(cls)[member]), f"{name}.{member}"
