// The shared library is the whole station archive; its exports live in host/library.cpp.
