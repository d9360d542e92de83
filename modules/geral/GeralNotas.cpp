// Invoice forms of the dealership, the series of a form, the next invoice number of a form and
// the check that a supplier has not delivered the typed invoice number and series before.
// Typed values are bound, never pasted.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"

namespace {

using TLinha = std::optional<std::vector<QVariant>>;

// The prefix makes the client show an error dialog. The answer is ignored, and without a callback
// nothing is told, so callers also report failure by their return value.
void Avisa(TDBXCallback* cbPfMensagem, const QString& sTexto)
{
  if (cbPfMensagem)
    cbPfMensagem->Execute(QJsonValue(QStringLiteral("mtError#$#") + sTexto));
}

} // namespace

// ---- server half ---------------------------------------------------------------------------

int TdmGeralServer::BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem,
                                         TDBXCallback* cbPfMensagem)
{
  // Works in two steps: the dealership's row gives the form number for the kind of invoice, then
  // the form's own row fills the three members about electronic invoicing and series. Those
  // members describe the form of the latest call only.
  const TAplicacao& apl = *pPvAplicacao;
  // Cleared before any query, so that an early return or a form without a row does not leave the
  // previous form's series behind.
  bPbFormularioEhNFe = false;
  sPbSerieNFe.clear();
  sPbSerieNFeContingencia.clear();
  // The column order matters below: 0 is vehicles, 1 parts, 2 workshop and 3 entry.
  const TLinha modelos =
      PrimeiraLinha(QStringLiteral("select MODELO_NFVEICULOS, MODELO_NFPECAS, MODELO_NFOFICINA, MODELO_NFENTRADA "
                                   "from GER_REVENDA where EMPRESA = :P1 and REVENDA = :P2"),
                    {apl.Empresa(), apl.Revenda()});
  if (!modelos) {
    // Told only when the dealership has no row at all; an origin that matches no branch below also
    // ends in -1, but without a message.
    Avisa(cbPfMensagem, QStringLiteral("[Erro 2050] A Revenda [%1] não possui formulário de nota fiscal cadastrado.")
                            .arg(apl.Revenda()));
    return -1;
  }
  int iFormulario = -1;
  // Only upper-case origins are recognised; an empty origin is an unknown one.
  const QChar cOrigem = POrigem.isEmpty() ? QChar() : POrigem.at(0);
  // The entry form wins over the origin when it is filled. With models 10, 11, 12 and 13, "E" with
  // origin "V" gives 13; if the entry column is null, the same call falls through to the vehicle
  // form, 10. Only the first letter of the origin counts.
  if (PSaidaEntrada == u"E" && !modelos->at(3).isNull())
    iFormulario = modelos->at(3).toInt();
  else if (cOrigem == u'A' || cOrigem == u'P')
    iFormulario = modelos->at(1).toInt();
  else if (cOrigem == u'F' || cOrigem == u'L' || cOrigem == u'O' || cOrigem == u'S')
    iFormulario = modelos->at(2).toInt();
  else if (cOrigem == u'V')
    iFormulario = modelos->at(0).toInt();

  // Forms are looked up by company and number, without the dealership. When there is no row, the
  // number is still returned and the members stay cleared.
  const TLinha formulario =
      PrimeiraLinha(QStringLiteral("select NF_E, SERIE_CONTINGENCIA, SERIE from GER_FORMULARIO_CAPA "
                                   "where EMPRESA = :P1 and FORMULARIO = :P2"),
                    {apl.Empresa(), iFormulario});
  if (formulario) {
    bPbFormularioEhNFe = TextoDaLinha(formulario, 0) == u"S";
    // The indexes follow the select, where the contingency series comes before the normal one.
    sPbSerieNFe = TextoDaLinha(formulario, 2);
    sPbSerieNFeContingencia = TextoDaLinha(formulario, 1);
  }
  return iFormulario;
}

// Reads the series of the given form without touching sPbSerieNFe, so it can be called for another
// form without disturbing what BuscaFormularioNotas left.
QString TdmGeralServer::BuscaSerieNota(int CodFormulario, TDBXCallback* cbPfMensagem)
{
  const TAplicacao& apl = *pPvAplicacao;
  const TLinha serie =
      PrimeiraLinha(QStringLiteral("select SERIE from GER_FORMULARIO_CAPA where EMPRESA = :P1 and FORMULARIO = :P2"),
                    {apl.Empresa(), CodFormulario});
  if (!serie) {
    // The dealership appears only in the message; the search itself used the company and the form.
    Avisa(cbPfMensagem,
          QStringLiteral("[Erro 2064] Não foi encontrada a séria da nota fiscal,\r\n código do formulário "
                         "[%1], Empresa [%2], Revenda [%3]")
              .arg(CodFormulario)
              .arg(apl.Empresa())
              .arg(apl.Revenda()));
    return QString();
  }
  return TextoDaLinha(serie);
}

// Takes a number from the counter on each call, so it is not a way to peek at the next one.
int TdmGeralServer::BuscaNumeroNF(int PCodFormulario, const QString& PScan)
{
  // Each form has two separate counters: form 12 uses NUMERO_NOTA_SCAN_12 when PScan is "S" and
  // NUMERO_NOTA_12 for any other value.
  const QString sChave = (PScan == u"S" ? QStringLiteral("NUMERO_NOTA_SCAN_") : QStringLiteral("NUMERO_NOTA_")) +
                         QString::number(PCodFormulario);
  // The numbering service increments the counter with a locking update before reading it back
  // (a missing counter starts at 1 and is left at 2), inside the caller's transaction or one of
  // its own; a failure raises.
  return BuscaProximoNumeroTran(nullptr, pPvAplicacao->Empresa(), pPvAplicacao->Revenda(),
                                QStringLiteral("FAT_MOVIMENTO_CAPA"), sChave, 1);
}

// Compares by the supplier's tax document rather than by client code, so a supplier registered
// twice is still recognised. If clients 10 and 25 share a CPF, invoice 500 of client 10 is found
// when the same number and series are typed for 25. The output parameters are written only when
// the result is true.
bool TdmGeralServer::ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada,
                                                           const QString& pSerieNotaDigitada,
                                                           const QString& pClienteNotaDigitada,
                                                           QString& pNroNotaExistente, QString& pSerieExistente,
                                                           QString& pCodFornecNotaExistente, QString& pEmpRevenda)
{
  bool bFornecedor = false, bNumero = false;
  const qint64 iFornecedor = pClienteNotaDigitada.trimmed().toLongLong(&bFornecedor);
  // Parsing drops blanks and leading zeros, so " 00123" is searched as 123; the series is compared
  // as typed.
  const qint64 iNumero = pNroNotaDigitada.trimmed().toLongLong(&bNumero);
  // A code or number that is not a number names no invoice.
  if (!bFornecedor || !bNumero)
    return false;
  // The kind of person decides which table holds the document and which subquery finds the clients
  // sharing it.
  const QString sTipo =
      TextoDaLinha(PrimeiraLinha(QStringLiteral("select FISJUR from FAT_CLIENTE where CLIENTE = :P1"), {iFornecedor}));
  QString sDocumento, sPessoas;
  if (sTipo == u"F") {
    sDocumento =
        TextoDaLinha(PrimeiraLinha(QStringLiteral("select CPF from FAT_PESSOA_FISICA where CLIENTE = :P1"), {iFornecedor}));
    // Only fixed SQL text is kept here; the document is bound as the third parameter of the final
    // query, so :P3 must keep that position.
    sPessoas = QStringLiteral("select CLIENTE from FAT_PESSOA_FISICA where CPF = cast(:P3 as varchar(20))");
  } else if (sTipo == u"J") {
    sDocumento =
        TextoDaLinha(PrimeiraLinha(QStringLiteral("select CGC from FAT_PESSOA_JURIDICA where CLIENTE = :P1"), {iFornecedor}));
    sPessoas = QStringLiteral("select CLIENTE from FAT_PESSOA_JURIDICA where CGC = cast(:P3 as varchar(20))");
  } else {
    // Any other kind has no document to compare, so no duplicate is reported.
    return false;
  }
  // An empty document identifies nobody, and going on could match unrelated clients recorded with
  // a blank one.
  if (sDocumento.isEmpty())
    return false;
  // There is no filter on company or dealership, so an invoice entered in another one counts too.
  // Rows with another status or transaction type are left out.
  const TLinha nota = PrimeiraLinha(
      QStringLiteral("select MC.NUMERO_NOTA_FISCAL, MC.SERIE_NOTA_FISCAL, MC.CLIENTE, MC.EMPRESA, MC.REVENDA "
                     "from FAT_MOVIMENTO_CAPA MC join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO "
                     "where MC.NUMERO_NOTA_FISCAL = :P1 and MC.SERIE_NOTA_FISCAL = cast(:P2 as varchar(20)) "
                     "and MC.STATUS = 'F' and FTT.TIPO = 'E' and MC.CLIENTE in (") +
          sPessoas + u')',
      {iNumero, pSerieNotaDigitada, sDocumento});
  if (!nota)
    return false;
  pNroNotaExistente = TextoDaLinha(nota, 0);
  pSerieExistente = TextoDaLinha(nota, 1);
  pCodFornecNotaExistente = TextoDaLinha(nota, 2);
  // Tells the caller where the invoice was found: company 3, dealership 1 gives "3.1".
  pEmpRevenda = TextoDaLinha(nota, 3) + u'.' + TextoDaLinha(nota, 4);
  return true;
}

// ---- client half ---------------------------------------------------------------------------

int TGeralNotas::BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem)
{
  // The global callback is passed, not the one in udmGeral, so the server's error text reaches the
  // user through the application's own channel.
  return pPvServidor->BuscaFormularioNotas(PSaidaEntrada, POrigem, ::MensagemCallback);
}

QString TGeralNotas::BuscaSerieNota(int CodFormulario)
{
  return pPvServidor->BuscaSerieNota(CodFormulario, ::MensagemCallback);
}

// True means the typed invoice must be refused, not merely that another exists: a permitted user
// who chooses to go on gets false. The output parameters are then filled all the same.
bool TGeralNotas::ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada,
                                                        const QString& pSerieNotaDigitada,
                                                        const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                                        QString& pSerieExistente, QString& pCodFornecNotaExistente)
{
  QString sEmpRevenda;
  if (!pPvServidor->ExisteNFMesmaNumeracaoSerieFornecedor(pNroNotaDigitada, pSerieNotaDigitada, pClienteNotaDigitada,
                                                          pNroNotaExistente, pSerieExistente, pCodFornecNotaExistente,
                                                          sEmpRevenda))
    return false;
  const bool bPodeRepetir = Modulo().PermissaoFuncao(pPvAplicacao->Usuario(), 456);
  // All values go in a single arg call, so a percent sign inside a series or code is not taken for
  // a placeholder. The question is added only for a user who can answer it.
  const QString sTexto =
      QStringLiteral("Nota Fiscal/Série já foi digitada para o mesmo fornecedor(CNPJ/CPF).\r\nNota Fiscal [%1 - %2]\r\n"
                     "Fornecedor  [%3]\r\nEmpresa/Revenda [%4] %5\r\n\r\nNão será possível cadastrar a nova nota\r\n"
                     "O usuário deve possuir a função 456 para incluir uma nova nota com a mesma numeração.")
          .arg(pNroNotaExistente, pSerieExistente, pCodFornecNotaExistente, sEmpRevenda,
               bPodeRepetir ? QStringLiteral(". Prosseguir?") : QString());
  // Yes gives false and lets the caller go on; any other answer refuses the invoice.
  if (bPodeRepetir)
    return MensagemDlg(sTexto, mtConfirmation, mbYes | mbNo, 0, mbNo) != mrYes;
  // Without function 456 there is no choice to make: the user is warned and the invoice is
  // refused.
  MensagemDlg(sTexto, mtWarning, mbOK);
  return true;
}
