// Builds the tests' shared precompiled header (test_pch.h); nothing of its own.
