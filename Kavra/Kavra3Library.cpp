// Anchor of the shared engine library. The library's entry points are defined here.
