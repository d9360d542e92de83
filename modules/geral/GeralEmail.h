#pragma once
// E-mail of the general module's client half (TdmGeral, Geral.h).

#include "modules/geral/GeralParte.h"

class TGeralEmail : public virtual TParteGeral
{
public:
  bool EnviaEmail(const QString& pAssunto, const QString& pMensagem, const QString& pDestinatario,
                  const QString& pAnexo, const QString& pEmailResposta, const QString& pEmailCopia,
                  const QString& pNomeConsultor)
  {
    return pPvServidor->EnviaEmail(pAssunto, pMensagem, pDestinatario, pAnexo, pEmailResposta, pEmailCopia,
                                   pNomeConsultor);
  }
  QString RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString& pConteudo)
  {
    return pPvServidor->RetornaLogoCorpoEmail(pEmpresa, pRevenda, pConteudo);
  }
  // The address with only letters a-z and A-Z, digits and "_.@-" kept, in order.
  static QString RemoveCaracterEspecialEmail(const QString& Email);
};
