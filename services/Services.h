#pragma once
// What all the local service stand-ins share.
namespace services {

// Puts every stand-in back to its first state and drops both key-value stores from memory
// without saving them, so the next use reads the data folder as it is then.  For tests and
// benchmarks that start a fresh world.
void ResetServicesForTests();

}  // namespace services
