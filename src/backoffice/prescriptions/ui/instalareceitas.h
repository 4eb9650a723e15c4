#pragma once
// Wires the prescriptions into the program: the customer screen's "Recei&tas" opens the prescription
// screen read-only for the customer; the prescription screen reaches the doctors' registry and search,
// the customer registry and search and the print settings screen; the printing module asks the print
// prompt and sends graphic reports to the output dialog.
void InstalaReceitas();
