// The written number is the value's 15-significant-digit decimal form rounded to the pattern:
// values whose shortest form is longer than 15 digits, carries across every digit, the extremes
// of the double range and the sign of a value that rounds to zero, worked out by hand.
#include "fiscal/writer/FormatoNFe.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct TCasoQuinzeDigitos
{
  const char16_t* sMascara;
  double dValor;
  const char* sEsperado;
  const char* sPorque;
};

const TCasoQuinzeDigitos Casos[] = {
    {u"0.0000000000", 4.999999999999999e-11, "0.0000000001",
     "15 digits: 5.00000000000000e-11, a half at the tenth decimal"},
    {u"0.00", 9.999999999999998, "10.00", "a shortest form of 16 digits, 15 digits: 10.0000000000000"},
    {u"0", 999999999999999.9, "1000000000000000", "stored as 999999999999999.875, 15 digits: 1.00000000000000e15"},
    {u"0.00", 123456789012345.67, "123456789012346.00", "stored as 123456789012345.671875, the 16th digit 6"},
    {u"0.00000000000000000000", 1.0000000000000002, "1.00000000000000000000",
     "1 + 2^-52 is 1.00000000000000 in 15 digits"},
    {u"0.0000000000", 0.12345678901234567, "0.1234567890", "15 digits: 0.123456789012346"},
    {u"0.00", 0.12499999999999999, "0.13", "one step below 0.125, 15 digits: 0.125000000000000"},
    {u"0.00", 1e20, "100000000000000000000.00", "a shortest form of one digit"},
    {u"0.00", -0.005, "-0.01", "a half away from zero keeps its sign"},
    {u"0.00", -1e-300, "0.00", "rounds to zero: no sign"},
    {u"0.00", -0.0, "0.00", "negative zero"},
    {u"0.00", std::numeric_limits<double>::denorm_min(), "0.00", "the smallest subnormal"},
    {u"00000000", -42, "-00000042", "the sign before the zeros of the width"},
    {u"0.000", 99.9995, "100.000", "stored as 99.99949999..., 15 digits: 99.9995000000000, a carry through every digit"},
};

} // namespace

TEST(FormataFloatQuinzeDigitos, ArredondaAFormaDeQuinzeDigitos)
{
  for (const TCasoQuinzeDigitos& Caso : Casos)
    EXPECT_EQ(FormataFloat(Caso.sMascara, Caso.dValor).toStdString(), Caso.sEsperado) << Caso.sPorque;
}
