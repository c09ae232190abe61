"""Generates the C source of the _fastclone extension module with cffi (out-of-line API mode).

Usage: fastclone_build.py OUTPUT.c  -- CMake compiles the result together with fast_clone.c.
In API mode cffi releases the interpreter lock around every call of fast_clone.
"""
import sys

from cffi import FFI

ffibuilder = FFI()
ffibuilder.cdef("int fast_clone(const char *src, const char *dst);")
ffibuilder.set_source(
    "_fastclone",
    '#include "fast_clone.h"',
    py_limited_api=True,
)

if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: fastclone_build.py OUTPUT.c")
    ffibuilder.emit_c_code(sys.argv[1])
