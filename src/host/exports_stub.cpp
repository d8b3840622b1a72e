// The shared library is made of the whole station archive; this unit only gives it a source.
