#pragma once

// A float as printf's "%g" writes it in the "C" locale: six significant digits, trailing zeros
// dropped, exponent form below 1e-4 and from 1e6 on. Writes at most 16 characters at p and returns
// the end. The same text as std::to_chars(double(f), general, 6), several times faster: exports
// write millions of them.
char* WriteFloatG6(char* p, float f);
