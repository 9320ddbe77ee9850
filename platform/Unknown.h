#pragma once

#include "platform/Status.h"

#include <array>
#include <cstdint>

namespace Quorvel {

// An interface identity.
struct TGUID {
  std::uint32_t D1;
  std::uint16_t D2, D3;
  std::array<std::uint8_t, 8> D4;
  bool operator==(const TGUID&) const = default;
};

// The query by identity that the engine control and the host site answer. The reference
// count only counts: owners hold these objects by their C++ owner, never through it.
class IUnknown {
public:
  virtual HRESULT QueryInterface(const TGUID& IID, void** Obj) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

protected:
  ~IUnknown() = default;
};

constexpr TGUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr TGUID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

} // namespace Quorvel
