// The object that carries the tests' precompiled headers, which every test
// program reuses.
