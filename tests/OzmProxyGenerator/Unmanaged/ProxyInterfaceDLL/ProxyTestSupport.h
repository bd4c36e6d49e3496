#pragma once
// The real engine behind the client library's tests. The engine starts once per process (it does not start
// again after its shut-down): the first test that needs it creates the main interface on the test thread,
// and the process's last step releases it. Each process works in a temporary folder of its own.

#include "ProxyInterface.h"
#include "ProxyObject.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace ProxyTest {

// The main interface (made on the first call, which must come from the test thread).
Ozm::ProxyLib::ProxyInterfaceImpl *Main();

// Runs f on a new thread that holds its own interface for the call.
void OnAuxThread(const std::function<void(Ozm::ProxyLib::ProxyInterfaceImpl *)> &f);

// A free-standing engine object of the type, and its proxy on the calling thread.
Ozm::ProxyLib::ProxyObject *NewObject(const char *szType = "OzmObj");

// The message of the proxy exception f raises, "" when it raises none (a failure is recorded then).
std::string MessageOf(const std::function<void()> &f);

} // namespace ProxyTest
