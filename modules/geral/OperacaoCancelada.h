#pragma once
// A post, a delete or an operation refused after the user was told why: it ends what was asked
// without another message (the platform's silent abort).

#include <stdexcept>

class EOperacaoCancelada : public std::runtime_error
{
public:
  EOperacaoCancelada() : std::runtime_error("Operação cancelada") {}
};
