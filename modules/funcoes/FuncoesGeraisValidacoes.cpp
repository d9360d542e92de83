// Validations, formatting and personal-data masking of the client half, with the current
// dealership's brand and brand type; the warnings they show.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"

int TFuncoesGeraisValidacoes::ChassiValido(const QString& chassi) const
{
  // The :: reaches the free function, which needs the brand type as an argument; without it this
  // member's name would hide that function.
  return ::ChassiValido(chassi, pPvAplicacao->TipoMarca());
}

QString TFuncoesGeraisValidacoes::ValidarNumeroDN(const QString& sNumeroDN, const QString& sDigitoDN,
                                                  const QString& sMarca, bool bExibeMensagem, const QString& sMsg)
{
  // The problems are worked out and returned whether or not a message is shown, so a caller can
  // pass bExibeMensagem false and still test for an empty result.
  const QString sResultado = ProblemasNumeroDN(sNumeroDN, sDigitoDN, sMarca, sMsg);
  // The brand being checked and the current dealership's brand both go into the decision to show
  // the warning; they may differ.
  if (bExibeMensagem && !sResultado.isEmpty() && ExibeProblemasNumeroDN(sMarca, pPvAplicacao->Marca()))
    MensagemDlg(QStringLiteral("Informações Obrigatórias no Módulo: ") + sResultado, mtWarning, mbOK);
  return sResultado;
}

QString TFuncoesGeraisValidacoes::FormataNumeroDN(const QString& sPvNumeroDN, const QString& /*sPvDigitoDN*/,
                                                  bool bFormata) const
{
  return ::FormataNumeroDN(sPvNumeroDN, bFormata, pPvAplicacao->Marca());
}

bool TFuncoesGeraisValidacoes::ValidaMarca() const { return ::ValidaMarca(pPvAplicacao->Marca()); }

bool TFuncoesGeraisValidacoes::ProcuraStringEmString(const QString& pCampo, const QString& pCaracter)
{
  // The empty text is tested first because every string contains it. pCaracter is matched as one
  // whole, case-sensitive piece: "ab" is found in "cab" but not in "a-b".
  if (pCaracter.isEmpty() || !pCampo.contains(pCaracter))
    return false;
  MensagemDlg(QStringLiteral("Campo não pode conter o(s) caracter(es) [%1].").arg(pCaracter), mtWarning, mbOK);
  return true;
}

QString TFuncoesGeraisValidacoes::RetornaAnonimizado(const QString& sPbInformacao, TTipoCampoAnonimizacao iPbTipo) const
{
  return ::RetornaAnonimizado(sPbInformacao, iPbTipo, pPvAplicacao->Marca(), pPvAplicacao->TipoMarca());
}
