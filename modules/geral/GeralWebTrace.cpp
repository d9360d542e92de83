// What the SQL monitor and the logs may keep of a web request's address, body and answer: the
// secrets the request itself carried, by their value, and the values of one list of secret and
// personal names wherever a name comes with its value. The text is read in its form first (a JSON
// text written compact, each string whose escapes it reads masked of the request's secrets before),
// then each rule, in order, reads what the one before left (MascaraRegras).
#include "modules/geral/GeralWeb.h"
#include "modules/geral/MascaraJson.h"
#include "modules/geral/MascaraRegras.h"

#include <limits>

namespace MascaraWeb {

// Each rule reads what the one before masked (a value masked already is not read again as a name's,
// an address's item masked is not read as an e-mail); given the beginning of a text (bCortado), what
// the rest of it could not change.
QString MascaraRegras(QString sTexto, bool bCortado, bool bDecodificaItens, const TSegredosDoPedido& segredos)
{
  TTextoMascarado t(std::move(sTexto), bCortado);
  t.Aplica(segredos.Achados(t));
  t.Aplica(SenhaDeEndereco(t));
  t.Aplica(Cabecalhos(t));
  t.Aplica(Itens(t, bDecodificaItens));
  t.Aplica(NomesEValores(t));
  t.Aplica(ElementosXml(t));
  t.Aplica(Credenciais(t));
  t.Aplica(Emails(t));
  t.Aplica(Documentos(t));
  return t.Texto();
}

QString MascaraTexto(const QString& sTexto, bool bDecodificaItens)
{
  const TSegredosDoPedido& nenhum = TSegredosDoPedido::Nenhum();
  return MascaraRegras(MascaraTextoJson(sTexto, nenhum), false, bDecodificaItens, nenhum);
}

} // namespace MascaraWeb

QString MascaraSegredos(const QString& sTexto, const QStringList& lSegredos)
{
  const MascaraWeb::TSegredosDoPedido segredos(lSegredos);
  return MascaraWeb::MascaraRegras(MascaraWeb::MascaraTextoJson(sTexto, segredos), false, true, segredos);
}

// Only the text's beginning is masked, a longer one each time, until the part the trace keeps reads
// as the whole masking gives it: what a secret there depends on (its name, a quote, an escape, a tag,
// its line, a run that may be an address) is read to its end past that part, so that a literal, an
// element or a run that goes on to the text's end has all of it read. Each beginning is sixteen times
// the last, and past half the text the whole is masked at once: a text read to its end costs its
// whole masking and about half as much again at most. Whether the text is one JSON object or array
// (written compact, then) is known from all of it; the text is cut here, each rule telling how far
// what it found in the beginning is final.
QString MascaraTraceWeb(const QString& sTexto, const QStringList& lSegredos)
{
  constexpr qsizetype iMaximoTrace = 2000;
  const std::optional<MascaraWeb::TDocumentoJson> json = MascaraWeb::TDocumentoJson::Le(sTexto);
  const MascaraWeb::TSegredosDoPedido segredos(lSegredos);
  for (qsizetype nMinimo = 2 * iMaximoTrace;;) {
    bool bCortado = false;
    QString sResultado = json ? json->Escreve(nMinimo, bCortado, segredos)
                              : MascaraWeb::MascaraLiteraisJson(sTexto, nMinimo, bCortado, segredos);
    sResultado = MascaraWeb::MascaraRegras(std::move(sResultado), bCortado, true, segredos);
    if (sResultado.size() > iMaximoTrace)
      return sResultado.left(iMaximoTrace) + QStringLiteral("... [%1 caracteres]").arg(sTexto.size());
    if (!bCortado)
      return sResultado;
    nMinimo = 16 * nMinimo < sTexto.size() / 2 ? 16 * nMinimo : std::numeric_limits<qsizetype>::max();
  }
}
