/*
 * Defines the kit classes' defaulted constructors and destructors outside the header.
 */
#include "pos-records/products/kitcab.h"

TKititem::TKititem() = default;
TKititem::~TKititem() = default;
TKitcab::TKitcab() = default;
TKitcab::~TKitcab() = default;
