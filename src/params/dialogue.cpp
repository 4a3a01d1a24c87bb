#include "params/dialogue.h"

#include "messages/screen_reports.h"

// The dialogue is not there yet: a start that needs it is refused.
void AskParameters() { FailWith(1); }
