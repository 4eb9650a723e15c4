#pragma once
// Running copies of a program: how many there are and ending them. Only this user's processes
// are seen and touched.
#include <string>

// This user's running processes whose program has that file name (compared without regard to
// letter case) or that full path.
int QuantidadeProcessos(const std::string& executavel);
// Ends this user's processes running exactly that program (a bare name: the one beside the
// executable); shows "Falha ao encerrar o processo !" when one could not be ended.
void EncerrarProcesso(const std::string& executavel);
