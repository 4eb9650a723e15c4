#pragma once
// Small helpers the Epson driver's sources share.
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "devices/driverutil.h"
#include "general/funcoesmirvano.h"

namespace epson {

using driver::Ajusta;
using driver::Arg;
using driver::F;
using driver::LeLinhas;

} // namespace epson
