/*
 * Builds the text of an NFe around the items of a model in a chosen layout. For 3.10 and 2.00 a
 * new document gets its few header values first, because GeraDet reads them back from the tree,
 * and only then the items. Layout 4.00 goes through the complete writer instead.
 */
#include "tests/fiscal/writer/ItensLayouts.h"

#include "fiscal/nfe200/procNFe_v200.h"
#include "fiscal/nfe310/procNFe_v310.h"
#include "fiscal/writer/EscritorItens.h"
#include "tests/fiscal/writer/ApoioEscritor.h"

namespace {
// The header values the items read back, written as the document writers write them.
template <TVersao V, class TFuncaoRaiz>
QString EscreveAntigo(TNotaFiscalEletronica& Nota, TFuncaoRaiz NewNfeProc)
{
  const auto Proc = NewNfeProc();
  const auto Inf = Proc->Get_NFe().Get_infNFe();
  const auto Ide = Inf.Get_ide();
  if constexpr (V == tv310) {
    // An idDest below 1 is written as 1: a model with 0 gives "1", one with 2 gives "2".
    Ide.Set_idDest(Nota.Identificacao()->idDest() >= 1 ? QString::number(Nota.Identificacao()->idDest())
                                                       : QStringLiteral("1"));
    Ide.Set_indFinal(Nota.Identificacao()->indFinal());
  }
  const auto Emit = Inf.Get_emit();
  Emit.Set_CNPJ(Nota.Emitente()->CNPJ());
  Emit.Get_enderEmit().Set_UF(Nota.Emitente()->enderEmit()->UF());
  Inf.Get_dest().Get_enderDest().Set_UF(Nota.Destinatario()->enderDest()->UF());
  TNFeSerializer Serializer;
  EscritorItens::GeraDet(TEscritaItens<V, decltype(Inf)>{Nota, Serializer, Inf, true});
  return Proc->Get_NFe().XML();
}
} // namespace

QString EscreveItens(TVersao Versao, TNotaFiscalEletronica& Nota, QString* psErro)
{
  try {
    if (Versao == tv310)
      return EscreveAntigo<tv310>(Nota, &procNFe_v310::NewNfeProc);
    if (Versao == tv200)
      return EscreveAntigo<tv200>(Nota, &procNFe_v200::NewNfeProc);
  } catch (const std::exception& Erro) {
    if (psErro)
      *psErro = QString::fromUtf8(Erro.what());
    return QString();
  }
  // Versao is not passed on here. This path also sets psErro on success, while the older layouts
  // leave it untouched then.
  const TEscrita Escrita = Escreve(Nota);
  if (psErro)
    *psErro = Escrita.sErro;
  return Escrita.sXml;
}
