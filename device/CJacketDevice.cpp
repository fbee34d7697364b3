/*
 * Gives the base class its destructor and register access that reports failure unless overridden.
 */
#include "device/CJacketDevice.h"

CJacketDevice::~CJacketDevice() = default;

bool CJacketDevice::WriteRegister(std::int32_t, std::uint16_t) { return false; }

bool CJacketDevice::ReadRegister(std::int32_t, std::uint16_t&) { return false; }
