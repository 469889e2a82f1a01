// The object that carries the shared precompiled header; it holds no code.
