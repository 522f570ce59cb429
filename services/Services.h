#pragma once
// What all the local service stand-ins share.
namespace services {

// Keeps the stand-ins' sent lines for reading back, then resets the world (engine::Runtime::
// ResetForTests): every stand-in registers its reset there, back to its first state, and both
// key-value stores are dropped from memory without saving, so the next use reads the data folder
// as it is then.  For tests and benchmarks that start a fresh world.
void ResetServicesForTests();

}  // namespace services
