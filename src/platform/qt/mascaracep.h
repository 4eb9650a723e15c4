#pragma once
// The postcode mask every postcode field shares: five digits, a hyphen shown but not stored,
// three digits ("01310100" stored, "01310-100" shown).
namespace plat::qt {

class MaskedEdit;

inline constexpr const char* kMascaraCep = "99999-999;0;_";

// Puts the postcode mask back on the field, keeping the digits it holds (the mask itself limits
// the stored value to 8 characters).
void MascaraCep(MaskedEdit* edit);

} // namespace plat::qt
