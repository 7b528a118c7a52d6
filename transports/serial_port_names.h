#pragma once

#include <string>
#include <vector>

namespace kv {

// The serial ports the system knows, sorted as text (byte by byte, so "COM10"
// comes before "COM3"), each once. Each entry is what the operator hands to
// open_port: on Windows the port name ("COM3"); elsewhere the device path
// ("/dev/ttyUSB0"), because a bare name there only works for devices directly
// under /dev, and the path is what the operator recognises. Pseudo-terminals are
// not listed by the system.
std::vector<std::string> list_serial_port_names();

// Sorts as text and drops repeats; the order list_serial_port_names gives.
std::vector<std::string> sort_serial_port_names(std::vector<std::string> names);

}  // namespace kv
