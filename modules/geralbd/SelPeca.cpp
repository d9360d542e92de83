// Client half of the part selection: the promotions of the day for the department, the fields'
// display, and per row the interstate sharing increase and the origin policy before the server
// computes class, turnover, delivery time, price, stock and cost; the stock texts of the lists.
#include "modules/geralbd/GeralBD.h"

#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "db/SQLDataSetTrov.h"
#include "ui/FormatoNumero.h"

namespace {

// Shared by TextoDisponivel and cdsSelPecaDISPONIVELGetText, so a stock figure looks the same
// whether it was kept from the row calculation or asked for again.
const QString MascaraEstoque = QStringLiteral("###,###,##0.000");

// A null label, a width of 0 or a null format leaves that attribute of the field as it was. Labels
// are read as UTF-8 because they carry accents; names and formats are plain Latin-1. The field is
// fetched with FieldByName, so a caller unsure of a column tests it first with FindField.
void Exibe(TClientDataSet* DataSet, const char* sCampo, const char* sRotulo, int iLargura, const char* sFormato)
{
  TField* f = DataSet->FieldByName(QString::fromLatin1(sCampo));
  if (sRotulo)
    f->SetDisplayLabel(QString::fromUtf8(sRotulo));
  if (iLargura > 0)
    f->SetDisplayWidth(iLargura);
  if (sFormato)
    f->SetDisplayFormat(QString::fromLatin1(sFormato));
}

} // namespace

// The three menus must stay the same as those tested at the end of
// TdmGeralBDServer::AtualizaSelPeca. The server's figure is shown first and this option serves the
// later repaints, so differing lists would make one row show two stocks.
QString TdmGeralBD::OpcaoEstoque() const
{
  const int iMenu = pPvAplicacao->UltimoMenuChamado();
  return iMenu == 70200 || iMenu == 70730 || iMenu == 70780 ? QStringLiteral("OFICINA") : QStringLiteral("BALCAO");
}

// Collects the promotions once per opening, because cdsSelPecaCalcFields sends the same list to
// the server for every row it calculates.
void TdmGeralBD::cdsSelPecaBeforeOpen(TClientDataSet* DataSet)
{
  cdsPadraoBeforeOpen(DataSet);
  // Both lists are emptied first, otherwise reopening the dataset would add the promotions a
  // second time.
  Promocoes.clear();
  Validades.clear();
  const TAplicacao& apl = *pPvAplicacao;
  TSQLDataSetTrov* sds = SdsTrov(QStringLiteral("sdsItensPromo"));
  sds->Close();
  // Both limits are inclusive and are compared with the application's processing date, not the
  // clock: a promotion running from day 1 to day 10 still counts on day 10.
  sds->SetCommandText(
      QStringLiteral("select PROMOCAO, DEPARTAMENTOS_VALIDADE from PEC_PROMOCAO where EMPRESA = :EMPRESA "
                     "and REVENDA = :REVENDA and DTA_INICIO <= :DATA and DTA_FIM >= :DATA"));
  sds->Params().Clear();
  sds->Params().CreateParam(ftInteger, QStringLiteral("EMPRESA")).SetValue(apl.Empresa());
  sds->Params().CreateParam(ftInteger, QStringLiteral("REVENDA")).SetValue(apl.Revenda());
  sds->Params().CreateParam(ftDate, QStringLiteral("DATA")).SetValue(apl.DataProcessamento());
  sds->Open();
  TField* fPromocao = sds->FieldByName(QStringLiteral("PROMOCAO"));
  TField* fDepartamentos = sds->FieldByName(QStringLiteral("DEPARTAMENTOS_VALIDADE"));
  for (sds->First(); !sds->Eof(); sds->Next()) {
    const bool bValida = TdmGeral::EncontrouCampo(fDepartamentos->AsString(), sPbDeptoPromo);
    // Validades gets an entry for each row read, Promocoes just for the valid ones, so the same
    // index in the two lists need not mean the same promotion.
    Validades << (bValida ? QStringLiteral("S") : QStringLiteral("N"));
    if (bValida)
      Promocoes << fPromocao->AsString().trimmed();
  }
  sds->Close();
}

void TdmGeralBD::cdsSelPecaAfterOpen(TClientDataSet* DataSet)
{
  Exibe(DataSet, "ITEM_ESTOQUE_PUB", "Item Estoque", 22, nullptr);
  Exibe(DataSet, "DES_ITEM_ESTOQUE", "Descrição", 40, nullptr);
  Exibe(DataSet, "UNIDADE_MEDIDA", "UM", 3, nullptr);
  Exibe(DataSet, "PRECO", "Preço", 15, "###,###,##0.00");
  // PRECO_REAL is not in every query that uses this handler, hence the test; it carries the same
  // label as PRECO.
  if (DataSet->FindField(QStringLiteral("PRECO_REAL")))
    Exibe(DataSet, "PRECO_REAL", "Preço", 15, "###,###,##0.00");
  Exibe(DataSet, "ITEM_ESTOQUE_SUBSTITUTO", "Substituto", 10, nullptr);
  Exibe(DataSet, "ITEM_PUB_REFERENCIADO", "Item Alternativo", 22, nullptr);
  // Null label and width 0: these fields keep the labels and widths they have and get only a
  // number format.
  for (const char* s : {"DISPONIVEL", "PRECO_GARANTIA", "PRECO_A_VISTA"})
    Exibe(DataSet, s, nullptr, 0, "###,###,##0.00");
  for (const char* s : {"PCT_DESCONTO", "PCT_DESCONTO_VENDA", "PRECO_ALTERNATIVO", "MVA", "PRECO_ACRESCIMO_PARTILHA"})
    Exibe(DataSet, s, nullptr, 0, "###,##0.00");
}

// The order matters: the sharing increase changes dPreco, the origin policy is looked up next, and
// both then go to AtualizaSelPeca, which builds the final price on them. The part number and stock
// stay in members for cdsSelPecaDISPONIVELGetText to use.
void TdmGeralBD::cdsSelPecaCalcFields(TClientDataSet* DataSet)
{
  const TAplicacao& apl = *pPvAplicacao;
  // The server leaves the cost untouched when the query has no price, so without this reset the
  // row would receive the cost of the one before.
  dPvPrecoCusto = 0;
  iPvItemEstoque = DataSet->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
  double dPctPartilha = 0;
  // A query may come without PRECO. The price is then 0, and the missing field is reported to the
  // server, which stops after class, turnover and delivery time.
  TField* fPreco = DataSet->FindField(QStringLiteral("PRECO"));
  double dPreco = fPreco ? fPreco->AsFloat() : 0;
  // Without the sharing increase the row keeps the query's 0.
  if (TField* f = DataSet->FindField(QStringLiteral("PRECO_ACRESCIMO_PARTILHA")); f && f->FieldKind() != fkData)
    f->SetAsFloat(0);

  // Interstate sale to a buyer who is not present: the sharing increase of the CFOP.
  if (sPbUFCLiente != apl.UFRevenda() &&
      (iPbIndicadorPresenca == 2 || iPbIndicadorPresenca == 3 || iPbIndicadorPresenca == 9)) {
    TdmGeral& geral = *pPvGeral;
    const int iCFOP =
        geral.RetornaCFO(apl.Empresa(), apl.Revenda(), sPbUFCLiente, sPbTipoTransacao, apl.Codigo_do_Cliente(),
                         DataSet->FieldByName(QStringLiteral("CODIGO_TRIBUTACAO_S"))->AsInteger(), QLatin1Char('P'),
                         QString(), QString(), 0, 0);
    // Borrows the dataset of the promotions query, which cdsSelPecaBeforeOpen has read out and
    // closed by now. Command and parameters are replaced here and set again there, so neither use
    // depends on the other.
    TSQLDataSetTrov* sds = SdsTrov(QStringLiteral("sdsItensPromo"));
    sds->Close();
    sds->SetCommandText(QStringLiteral("select IDENT_DESTINO from FAT_CODFISCAL_OPERACAO where EMPRESA = :EMPRESA and "
                                       "REVENDA = :REVENDA and CODFISCAL_OPERACAO = :CFOP"));
    sds->Params().Clear();
    sds->Params().CreateParam(ftInteger, QStringLiteral("EMPRESA")).SetValue(apl.Empresa());
    sds->Params().CreateParam(ftInteger, QStringLiteral("REVENDA")).SetValue(apl.Revenda());
    sds->Params().CreateParam(ftInteger, QStringLiteral("CFOP")).SetValue(iCFOP);
    sds->Open();
    const QString sDestino = sds->IsEmpty() ? QString() : sds->FieldByName(QStringLiteral("IDENT_DESTINO"))->AsString();
    sds->Close();
    // -1 stands for no CFOP found. The percentage starts at 0 and the server sets it only when a
    // rule matches, so a row without one keeps its price.
    if (iCFOP != -1 && (sDestino.trimmed() == u"2" || sDestino.trimmed() == u"3")) {
      pPvServidor->RetornaPercAcrePartilha(iCFOP, sPbUFCLiente, dPctPartilha);
      if (dPctPartilha > 0) {
        // With a price of 200.00 and 5 percent the result is 210.00. That whole amount, not the
        // 10.00 added, goes into PRECO_ACRESCIMO_PARTILHA and is also the base for the server's
        // policies.
        dPreco = dPreco + dPctPartilha / 100 * dPreco;
        if (TField* f = DataSet->FindField(QStringLiteral("PRECO_ACRESCIMO_PARTILHA")); f && f->FieldKind() != fkData)
          f->SetAsFloat(dPreco);
      }
    }
  }

  // Origin policy: -1 when the dealership uses none.
  double dPctOrigem = -1;
  if (TField* fOrigem = DataSet->FindField(QStringLiteral("ORIGEM_PECA"))) {
    // The lookup may be unset, and a failed one may have changed the output, so both cases return
    // to -1. A found policy of 0 percent is different: the server takes it as a policy and skips
    // the department's.
    if (!BuscaPoliticaOrigem || !BuscaPoliticaOrigem(apl.Empresa(), apl.Revenda(), dPctOrigem, fOrigem->AsString()))
      dPctOrigem = -1;
  }

  double dGiro = 0, dPrecoReal = 0;
  int iPrazo = 0;
  QString sClasse, sPromocao;
  TField* fSubstituto = DataSet->FindField(QStringLiteral("ITEM_ESTOQUE_SUBSTITUTO"));
  // The first seven arguments are outputs. The substitute is 0 when there is none, and the
  // promotions travel as one text with a line for each, which the server splits again.
  pPvServidor->AtualizaSelPeca(dGiro, dPrecoReal, dPvPrecoCusto, dPvDisponivel, iPrazo, sClasse, sPromocao,
                               iPvItemEstoque, fSubstituto ? fSubstituto->AsInteger() : 0, !fPreco, sPbValorizacao,
                               Promocoes.join(u'\n'), dPbPctPolitica1Gar, dPbPctPolitica2Gar, dPbPctPolitica3Gar,
                               dPbPctPolitica4Gar, dPreco, bPbUtilizaPoliticaItem, iPbDepartamento, dPctOrigem);

  DataSet->FieldByName(QStringLiteral("GIRO_IDEAL"))->SetAsFloat(dGiro);
  DataSet->FieldByName(QStringLiteral("PRAZO_ENTREGA"))->SetAsFloat(iPrazo);
  DataSet->FieldByName(QStringLiteral("CL_ABC123"))->SetAsString(sClasse);
  DataSet->FieldByName(QStringLiteral("PRECO_REAL"))->SetAsFloat(dPrecoReal);
  if (TField* f = DataSet->FindField(QStringLiteral("PRC_CUSTO")))
    f->SetAsFloat(dPvPrecoCusto);
  // The prepared fields calculate these three; a dataset that reads them from its query keeps
  // the values read. Without a price the stock was not computed.
  if (TField* f = DataSet->FindField(QStringLiteral("TEM_PROMOCAO")); f && f->FieldKind() != fkData)
    f->SetAsString(sPromocao);
  if (TField* f = DataSet->FindField(QStringLiteral("DISPONIVEL")); f && f->FieldKind() != fkData && fPreco)
    f->SetAsFloat(dPvDisponivel);
}

// ---- stock and cost texts --------------------------------------------------------------------

QString TdmGeralBD::TextoDisponivel(int iEmpresa, int iRevenda, int iItem, const QString& sOpcao, bool bNegativoZero)
{
  const double dDisponivel =
      pPvGeral->MovimentaItem(iEmpresa, iRevenda, iItem, QStringLiteral("DISPONIVEL"), sOpcao, 0);
  if (bNegativoZero && dDisponivel < 0)
    return QStringLiteral("0,000");
  return FormatFloat(MascaraEstoque, dDisponivel);
}

// Company and dealership come from the row, so each line shows the stock of its own dealership.
void TdmGeralBD::cdsRevendaDISPONIVELGetText(TField* Sender, QString& Text, bool /*DisplayText*/)
{
  TClientDataSet* ds = Sender->DataSet();
  Text = TextoDisponivel(ds->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                         ds->FieldByName(QStringLiteral("REVENDA"))->AsInteger(),
                         ds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger(), QStringLiteral("BALCAO"), true);
}

// The stock shown is that of the referenced part, the alternative, not of the part it stands in
// for.
void TdmGeralBD::cdsAlternativaDISPONIVELGetText(TField* Sender, QString& Text, bool /*DisplayText*/)
{
  TClientDataSet* ds = Sender->DataSet();
  Text = TextoDisponivel(
      ds->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(), ds->FieldByName(QStringLiteral("REVENDA"))->AsInteger(),
      ds->FieldByName(QStringLiteral("ITEM_ESTOQUE_REFERENCIADO"))->AsInteger(), QStringLiteral("BALCAO"), true);
}

// The company comes from the row but the dealership from the application.
void TdmGeralBD::cdsKitConDISPONIVELGetText(TField* Sender, QString& Text, bool /*DisplayText*/)
{
  TClientDataSet* ds = Sender->DataSet();
  Text =
      TextoDisponivel(ds->FieldByName(QStringLiteral("PK_EMPRESA"))->AsInteger(), pPvAplicacao->Revenda(),
                      ds->FieldByName(QStringLiteral("IE_ITEM_ESTOQUE"))->AsInteger(), QStringLiteral("BALCAO"), true);
}

// Unlike the other lists, this one follows the menu through OpcaoEstoque and shows negative stock
// as it is.
void TdmGeralBD::cdsSelPecaDISPONIVELGetText(TField* Sender, QString& Text, bool /*DisplayText*/)
{
  const int iItem = Sender->DataSet()->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
  if (iItem == iPvItemEstoque) {
    // The stock of the row just calculated, once; a repaint computes it again.
    Text = FormatFloat(MascaraEstoque, dPvDisponivel);
    iPvItemEstoque = 0;
    return;
  }
  Text = TextoDisponivel(pPvAplicacao->Empresa(), pPvAplicacao->Revenda(), iItem, OpcaoEstoque(), false);
}

// Formats the value already in the field, without a query; a zero or negative cost shows as 0,00.
void TdmGeralBD::cdsSelPecaPRC_CUSTOGetText(TField* Sender, QString& Text, bool /*DisplayText*/)
{
  const double dCusto = Sender->AsFloat();
  Text = dCusto > 0 ? FormatFloat(QStringLiteral("###,###,##0.00"), dCusto) : QStringLiteral("0,00");
}
