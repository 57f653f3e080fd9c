/*
 * Starts the model and returns run_model's result as the exit status.
 */
#include "model/routines.h"

int main() { return zephlo::run_model(); }
