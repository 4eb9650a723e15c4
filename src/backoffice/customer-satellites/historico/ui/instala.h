#pragma once
// The program hands the customer history frame to its two hosts (the customer registry and the
// customer search), which make it through CriaHistoricoCli.
void InstalaHistoricoCli();
