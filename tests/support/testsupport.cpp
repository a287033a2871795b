// Filled in with the fixtures.
