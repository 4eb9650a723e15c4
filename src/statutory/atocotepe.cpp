/*
 * Starts each of the six lists as an empty object, so it can be filled or looped over before any
 * setter runs.
 */
#include "statutory/atocotepe.h"

TAtoCotepe3505::TAtoCotepe3505()
    : A020(std::make_unique<TListaA020>()),
      A300(std::make_unique<TListaA300>()),
      A350(std::make_unique<TListaA350>()),
      C020(std::make_unique<TListaC020>()),
      C550(std::make_unique<TListaC550>()),
      C600(std::make_unique<TListaC600>()) {}

TAtoCotepe3505::~TAtoCotepe3505() = default;
