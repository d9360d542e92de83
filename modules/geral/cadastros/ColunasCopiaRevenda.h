#pragma once
// The dealership settings a master company copies to the same dealership of its destination
// companies, in the order of the copy statement. Passwords are part of the settings but never
// travel with the copy: each dealership keeps its own (the user types them there).

namespace Cadastros {

struct TColunaCopiaRevenda
{
  const char* sNome;
  bool bSenha; // a password: left out of the copy
};

extern const TColunaCopiaRevenda ColunasCopiaRevenda[306];

} // namespace Cadastros
