#pragma once
// The interfaces of namespace Ozm::KavraLib that the proxy library and the plug-ins share with the
// engine: include this one header. Every interface keeps its operation order; the tables of
// virtual operations are the contract across the library boundary.

#include "5_ProxyInterface/OzmFatalException.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"
#include "5_ProxyInterface/OzmCollectionInterfaces.h"
#include "5_ProxyInterface/OzmValueInterfaces.h"
#include "5_ProxyInterface/OzmStringInterfaces.h"
#include "5_ProxyInterface/OzmObjectInterfaces.h"
#include "5_ProxyInterface/OzmObjListInterfaces.h"
#include "5_ProxyInterface/OzmCUDAPluginInterface.h"
#include "5_ProxyInterface/OzmPluginInterfaces.h"
#include "5_ProxyInterface/OzmDataStoreInterfaces.h"
#include "5_ProxyInterface/OzmComponentInterfaces.h"
#include "5_ProxyInterface/OzmObjectModelInterfaces.h"
#include "5_ProxyInterface/OzmProxyConnectionInterfaces.h"
