// The desktop program's run where no display can be reached.
#ifndef TSCA_SHELL_WINDOWLESS_H_
#define TSCA_SHELL_WINDOWLESS_H_

// Runs the conversion in the working directory as the window would, and
// returns the exit status: 0 after a finished run or without a listing; 1
// after a file failure, whose message and a "." go to standard error.
int RunWithoutWindow();

#endif  // TSCA_SHELL_WINDOWLESS_H_
