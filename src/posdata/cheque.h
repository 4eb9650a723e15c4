#pragma once
// The cheque the data module reads is the sale's cheque.
#include "dav/cheque.h"
