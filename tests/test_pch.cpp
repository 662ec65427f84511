// Builds the tests' precompiled header (tests/test_pch.h); it holds no code.
