#pragma once
// Whether the device has a network: some interface other than loopback is up and running.
namespace qf::Network {

bool reachable();

}  // namespace qf::Network
