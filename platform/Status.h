/*
 * Gives engine calls their integer types, a set of named status codes and two tests on the sign. A
 * code such as 0x80004001 has its top bit set, so the cast to the signed 32-bit type makes it
 * negative, and that sign is all that Succeeded and Failed look at.
 */
#pragma once

#include <cstdint>

namespace Quorvel {

// A 32-bit status as engine calls return it: negative is a failure.
using HRESULT = std::int32_t;
using DISPID = std::int32_t;
using LCID = std::uint32_t;

constexpr HRESULT S_OK = 0;
// Not negative, so it passes Succeeded just as S_OK does; a caller that must tell the two apart
// compares the value itself.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT OLECMDERR_E_DISABLED = static_cast<HRESULT>(0x80040101);
// The engine gave no answer within its time bound.
constexpr HRESULT E_TIMEOUT = static_cast<HRESULT>(0x800705B4);

constexpr bool Succeeded(HRESULT Status) { return Status >= 0; }
constexpr bool Failed(HRESULT Status) { return Status < 0; }

} // namespace Quorvel
