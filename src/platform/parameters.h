// The program's command-line parameters: each as one text, taken whole. The
// platform turns the process's arguments into them.
#pragma once

#include <string>
#include <vector>

void SetParameters(std::vector<std::string> parameters);
void SetParameters(int argc, char** argv);
int ParamCount();
// Parameter n, from 1; the empty text beyond the count.
std::string ParamStr(int n);
