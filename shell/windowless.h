// The desktop program's run where no display can be reached.
#ifndef TSCA_SHELL_WINDOWLESS_H_
#define TSCA_SHELL_WINDOWLESS_H_

// Runs the conversion in the working directory as the window would, and
// returns the exit status: 0 after a finished run or without a listing; 1
// after a failure, reported on standard error with the program and the file
// as "tsca: tsca.hpj: I/O error 21.".
int RunWithoutWindow();

#endif  // TSCA_SHELL_WINDOWLESS_H_
