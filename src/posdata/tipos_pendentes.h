#pragma once
// Classes of other areas that the point-of-sale data interface hands out, not built yet: each
// stands here, empty, until its owner builds it in its own area and takes its line out of this
// file (the same name, never a second class). Only the defaults and the owners include this.
#include "dav/cheque.h"
#include "posdata/consultas_pdv.h"
