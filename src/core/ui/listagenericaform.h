#pragma once
// The window of the generic inconsistency list: a modal dialog "Lista de Inconsistências" with
// one grid row per entry. A program with windows installs it once at start.
void InstalaListaGenericaQt();
