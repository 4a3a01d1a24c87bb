// The program's command-line parameters, as the process received them: each
// argument is one parameter, taken whole.
#pragma once

#include <string>
#include <vector>

void SetParameters(std::vector<std::string> parameters);
void SetParameters(int argc, char** argv);
int ParamCount();
// Parameter n, from 1; the empty text beyond the count.
std::string ParamStr(int n);
