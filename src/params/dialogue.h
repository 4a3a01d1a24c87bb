// Asks for the five parameters of the job on the screen.
#pragma once

void AskParameters();
