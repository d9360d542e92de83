/*
 * Runs a query and lets the user pick one or several of its rows, giving back their keys as one
 * delimited text. The statement is read whole into a packet, which is either copied into a
 * settings object that can be written as JSON, or consumed by the dialog. Keys have two forms:
 * inside, the parts of a key are joined by SeparadorChave; outside, the caller's field and record
 * separators are used, with quotes for text keys. The given selection is split into the inner form
 * to tick rows, and the accepted rows are put back into the outer form.
 */
#include "ui/SelRegistro.h"

#include "app/Dialogos.h"
#include "app/FiltrosSql.h"
#include "app/Texto.h"
#include "db/ClientDataSet.h"
#include "db/SQLConnection.h"
#include "db/SQLDataSet.h"
#include "ui/FindRegistro.h"
#include "ui/FormatoNumero.h"
#include "ui/GeometriaJanela.h"
#include "ui/UtilComponentes.h"
#include "ui/VariaveisComponentes.h"

#include <QJsonArray>

#include <algorithm>
#include <set>

namespace {

// One JSON object per row, keyed by field name; a null or closed dataset gives an empty array. The
// packet holds its values row after row in one vector, so with 3 fields the value of row 2, column
// 1 is at 2 * 3 + 1 = 7.
QJsonArray LinhasJson(const TClientDataSet* pDataSet)
{
  QJsonArray lLinhas;
  if (!pDataSet || !pDataSet->Active())
    return lLinhas;
  const TPacoteDados pacote = pDataSet->Data();
  const int nCampos = int(pacote.lCampos.size());
  for (int r = 0; r < pacote.Linhas(); ++r) {
    QJsonObject linha;
    for (int c = 0; c < nCampos; ++c)
      linha[pacote.lCampos[size_t(c)].Name] =
          QJsonValue::fromVariant(pacote.vValores[size_t(r) * size_t(nCampos) + size_t(c)]);
    lLinhas.append(linha);
  }
  return lLinhas;
}

} // namespace

// ---------------------------------------------------------------- settings object

TPropriedadesSelResgistro::TPropriedadesSelResgistro() = default;
TPropriedadesSelResgistro::~TPropriedadesSelResgistro() = default;

QJsonObject TPropriedadesSelResgistro::ToJson(bool SomenteLinhaDataSet) const
{
  QJsonObject o;
  o[QStringLiteral("fIndice")] = Indice;
  o[QStringLiteral("fCommandText")] = CommandText;
  o[QStringLiteral("fSeparadorRegistro")] = SeparadorRegistros;
  o[QStringLiteral("fCampoChave")] = CampoChave;
  o[QStringLiteral("fCaption")] = Caption;
  o[QStringLiteral("fMultiplaEscolha")] = MultiplaEscolha;
  o[QStringLiteral("fChaveTipoString")] = ChaveTipoString;
  o[QStringLiteral("fCampoDescricao")] = CampoDescricao;
  o[QStringLiteral("fSeparadorCampo")] = SeparadorCampos;
  o[QStringLiteral("fSelecionados")] = Selecionados;
  Q_UNUSED(SomenteLinhaDataSet) // datasets are always written as their rows
  o[QStringLiteral("FTClientDataSet")] = LinhasJson(ListaSelecao.get());
  o[QStringLiteral("FListaColunas")] = LinhasJson(ListaColunas.get());
  return o;
}

// ---------------------------------------------------------------- picker

TSelRegistro::TSelRegistro(QObject* pOwner) : QObject(pOwner) {}

TSelRegistro::~TSelRegistro() = default;

void TSelRegistro::SetCampoChave(const QString& s) { fCampoChave = NormalizaTexto(s); }
void TSelRegistro::SetCampoDescricao(const QString& s) { fCampoDescricao = NormalizaTexto(s); }
void TSelRegistro::SetCamposOrdenacao(const QString& s) { fCamposOrdenacao = NormalizaTexto(s); }

// Overwrites the technology and database on each run with the suite's defaults. In the fallback
// the database is left empty on purpose for Execute, which then takes the connection's driver
// name.
void TSelRegistro::AplicaRotaPadrao()
{
  const TVariaveisComponentes& var = Variaveis();
  if (!var.TecnologiaPadrao.isEmpty()) {
    fTecnologia = var.TecnologiaPadrao;
    fBancoDados = var.BancoDadosPadrao;
  } else {
    fTecnologia = QStringLiteral("CLIENTSERVER");
    fBancoDados.clear();
  }
}

// A VerificaPermissao callback, when set, decides alone and no query is run, even on the remote
// route. Otherwise the existence of a row for the user and function is the permission; its
// contents are not looked at.
bool TSelRegistro::TemPermissao()
{
  if (VerificaPermissao)
    return VerificaPermissao(fUsuario, fFuncaoPermissao);
  if (fTecnologia == TecnologiaRemota)
    throw EDatabaseError(QStringLiteral("Conexão remota não disponível."));
  TSQLDataSet sds;
  sds.SetSQLConnection(fConnection);
  sds.SetCommandText(
      QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = :USUARIO and    FUNCAO = :FUNCAO"));
  sds.Params().ParamByName(QStringLiteral("USUARIO")).SetAsInteger(fUsuario);
  sds.Params().ParamByName(QStringLiteral("FUNCAO")).SetAsInteger(fFuncaoPermissao);
  sds.Open();
  const bool bTem = !sds.Eof();
  sds.Close();
  return bTem;
}

void TSelRegistro::AbreConsulta()
{
  if (fTecnologia == TecnologiaRemota)
    throw EDatabaseError(QStringLiteral("Conexão remota não disponível."));
  TSQLDataSet sdsAux;
  sdsAux.SetSQLConnection(fConnection);
  sdsAux.ParamCheck = false;
  sdsAux.SetCommandText(fCommandText);
  sdsAux.Open();
  pacPvConsulta = TPacoteDados();
  pacPvConsulta.lCampos = sdsAux.Campos();
  sdsAux.LeRestante(pacPvConsulta.vValores);
  sdsAux.Close();
  // Set last: an exception while opening or reading leaves the flag as it was.
  bPvConsultaAberta = true;
}

// Reads the rows and hands them out with the picker's settings, without showing the dialog. The
// packet is not consumed here and stays marked as open, so a following Execute(false) can show the
// same rows without running the statement again.
std::unique_ptr<TPropriedadesSelResgistro> TSelRegistro::BuscaRegistro()
{
  AplicaRotaPadrao();
  AbreConsulta();
  auto p = std::make_unique<TPropriedadesSelResgistro>();
  p->ChaveTipoString = fChaveTipoString;
  p->CampoChave = fCampoChave;
  p->CampoDescricao = fCampoDescricao;
  p->Caption = fCaption;
  p->Indice = fIndice;
  p->MultiplaEscolha = fMultiplaEscolha;
  p->Selecionados = fSelecionados;
  p->SeparadorCampos = fSeparadorCampo;
  p->SeparadorRegistros = fSeparadorRegistro;
  p->CommandText = fCommandText;
  p->ListaSelecao = std::make_unique<TClientDataSet>();
  p->ListaSelecao->SetData(pacPvConsulta);
  return p;
}

// Splits the outer text into keys in the inner form; blank text or an empty record separator gives
// no keys. For text keys with "," between records, 'A','O''B' gives the two keys A and O'B.
QStringList TSelRegistro::SeparaChaves(const QString& sSelecionados) const
{
  QStringList lChaves;
  const QString sTexto = sSelecionados.trimmed();
  if (sTexto.isEmpty() || fSeparadorRegistro.isEmpty())
    return lChaves;
  if (fChaveTipoString) {
    // Quoted keys: '...' with doubled inner apostrophes, separated by the record separator.
    int i = 0;
    const int n = int(sTexto.size());
    while (i < n) {
      QString sChave;
      if (sTexto[i] == QLatin1Char('\'')) {
        ++i;
        while (i < n) {
          if (sTexto[i] == QLatin1Char('\'')) {
            if (i + 1 < n && sTexto[i + 1] == QLatin1Char('\'')) {
              sChave += QLatin1Char('\'');
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          sChave += sTexto[i++];
        }
      }
      // Searched from after the closing quote, so a separator inside the quotes does not split the
      // key: 'A,B' stays one key. A piece with no opening quote is instead taken up to the
      // separator, less its apostrophes and outer blanks.
      const int iSep = int(sTexto.indexOf(fSeparadorRegistro, i));
      // Anything between the closing quote and the separator belongs to no key.
      if (sChave.isEmpty() && iSep != i)
        sChave = sTexto.mid(i, (iSep < 0 ? n : iSep) - i).remove(QLatin1Char('\'')).trimmed();
      lChaves << QString(sChave).replace(fSeparadorCampo, SeparadorChave);
      if (iSep < 0)
        break;
      i = iSep + int(fSeparadorRegistro.size());
      while (i < n && sTexto[i].isSpace())
        ++i;
    }
    return lChaves;
  }
  const QStringList lPecas = sTexto.split(fSeparadorRegistro);
  for (int i = 0; i < lPecas.size(); ++i) {
    QString sPeca = lPecas[i];
    // Replacing an empty text in a QString inserts the new one around every character, hence the
    // test.
    if (!fSeparadorCampo.isEmpty())
      sPeca.replace(fSeparadorCampo, SeparadorChave);
    if (i == lPecas.size() - 1)
      sPeca.remove(QLatin1Char('\''));
    lChaves << sPeca;
  }
  return lChaves;
}

// The way back from SeparaChaves. The quotes go around the whole record and not around each field:
// with "-" between fields, the parts 1 and 2 of a text key become '1-2'.
QString TSelRegistro::MontaSelecionados(const QStringList& lChaves) const
{
  QStringList lTextos;
  for (const QString& sChave : lChaves) {
    QString s = QString(sChave).replace(SeparadorChave, fSeparadorCampo);
    if (fChaveTipoString)
      s = QuotedStr(s);
    lTextos << s;
  }
  return lTextos.join(fSeparadorRegistro);
}

// True means that the selection fields were set, not that something was selected; a refused
// permission or a cancelled dialog gives false and leaves the selection as it was.
bool TSelRegistro::Execute(bool pRealizarPesquisa)
{
  AplicaRotaPadrao();
  // The permission is checked only when both a function and a user are given; a zero in either
  // skips it.
  if (fFuncaoPermissao != 0 && fUsuario != 0 && !TemPermissao()) {
    const QString sFuncao = FormatFloat(QStringLiteral("0000"), fFuncaoPermissao);
    MensagemDlg(fIdioma == 2 ? QString::fromUtf8("Usuario no tiene permiso en la Función [") + sFuncao +
                                   QString::fromUtf8("]\nnecesaria para la modificación de este campo.")
                             : QString::fromUtf8("Usuário não possui permissão na Função [") + sFuncao +
                                   QString::fromUtf8("]\nnecessária para alteração deste campo."),
                mtError, mbOK);
    return false;
  }

  auto dlg = std::make_unique<TfrmFindRegistro>();
  MarcaDonoNaoVisual(dlg.get());
  dlg->setWindowTitle(fCaption);
  dlg->resize(fLargura, dlg->height());
  // Each picker opens as the user left it the last time (by its caption).
  const QString sChaveGeometria = QStringLiteral("Selecao/") + fCaption.trimmed();
  // Restored after the resize, so that a kept size wins over fLargura, which serves for the first
  // opening.
  RestauraGeometria(dlg.get(), sChaveGeometria);
  GuardaGeometriaAoFechar(dlg.get(), sChaveGeometria);
  dlg->SelecaoMultipla = fMultiplaEscolha;
  dlg->Tecnologia = fTecnologia;
  dlg->BancoDados = fBancoDados;

  const QStringList lChave = fCampoChave.split(QLatin1Char(';'), Qt::SkipEmptyParts);

  dlg->sdsBuscaInativo = fConnection;
  try {
    // The result replaces the picker's own statement, so a later run starts from the text already
    // changed here and by the conversion below.
    fCommandText = dlg->VerificaColunaInativo(fCommandText);
  } catch (const std::exception&) {
    // The unfiltered statement runs.
  }
  // Must come before the SQL Server test, which would otherwise see an empty name when no default
  // route is configured.
  if (fBancoDados.isEmpty() && fConnection)
    fBancoDados = fConnection->DriverName;
  if (fBancoDados == QLatin1String("MSSQL") || fBancoDados == QLatin1String("DevartSQLServer"))
    fCommandText = ConverteSQLComponentes(fCommandText, QStringLiteral("SQLSERVER"), 1, false).trimmed();

  if (pRealizarPesquisa)
    AbreConsulta();
  else if (!bPvConsultaAberta)
    throw EDatabaseError(QStringLiteral("A consulta do seletor de registros não está aberta."));
  // The rows are used up by this run: another Execute(false) throws unless the query is opened
  // again.
  const TPacoteDados pacote = std::move(pacPvConsulta);
  pacPvConsulta = TPacoteDados();
  bPvConsultaAberta = false;
  const int nCampos = int(pacote.lCampos.size());

  dlg->MontaCamposConsulta(fColumns, pacote.lCampos);

  const QStringList lPreSelecao = SeparaChaves(fSelecionados);
  const std::set<QString> setPreSelecao(lPreSelecao.begin(), lPreSelecao.end());

  TClientDataSet* cds = dlg->cdsConsRegistro;
  // In multiple choice the check field comes first in each row, so field 0 of the packet is field
  // 1 of the dialog.
  const int iDeslocamento = fMultiplaEscolha ? 1 : 0;
  // Dialog field index of each key and order field.
  auto indices = [cds](const QStringList& lNomes) {
    std::vector<int> l;
    for (const QString& s : lNomes) {
      TField* f = cds->FindField(s.trimmed());
      l.push_back(f ? f->Index() : -1);
    }
    return l;
  };
  const std::vector<int> lIndiceChave = indices(lChave);
  // A key field missing from the dialog gives an empty part instead of being left out, so the
  // other parts keep their position in the key.
  auto chaveDaLinha = [&](const QVariantList& linha) {
    QStringList lPartes;
    for (int iCampo : lIndiceChave)
      lPartes << (iCampo >= 0 ? ValorComoTexto(linha[iCampo]) : QString());
    return lPartes.join(SeparadorChave);
  };

  std::vector<QVariantList> lLinhas = dlg->LinhasDoPacote(pacote, iDeslocamento);
  std::set<QString> setAchadas;
  for (int r = 0; fMultiplaEscolha && r < int(lLinhas.size()); ++r) {
    // The check field: ticked when the row's key is in the list given in Selecionados.
    QVariantList& linha = lLinhas[size_t(r)];
    // Added before the key is built, because the indices in lIndiceChave already count the check
    // field.
    linha.prepend(false);
    // With a single key field the key is read from the packet at column fIndice, not by the name
    // in fCampoChave; both have to point to the same column for a returned key to be ticked next
    // time. An fIndice out of range is read as a null value.
    const QString sChave = lChave.size() < 2
                               ? ValorComoTexto(fIndice >= 0 && fIndice < nCampos
                                                    ? pacote.vValores[size_t(r) * size_t(nCampos) + size_t(fIndice)]
                                                    : QVariant())
                               : chaveDaLinha(linha);
    linha[0] = setPreSelecao.count(sChave) > 0;
    if (linha[0].toBool())
      setAchadas.insert(sChave);
  }
  // Keys asked for that no row has, for the caller to look at; it stays empty in single choice.
  fPreSelecaoNaoEncontrada.clear();
  for (const QString& sChave : lPreSelecao)
    if (fMultiplaEscolha && setAchadas.count(sChave) == 0)
      fPreSelecaoNaoEncontrada << sChave;
  // The dataset's order: the sort fields when the first of them exists, else the key.
  const QString sPrimeiraOrdem = fCamposOrdenacao.section(QLatin1Char(';'), 0, 0).trimmed();
  const QStringList lOrdem = (!sPrimeiraOrdem.isEmpty() && cds->FindField(sPrimeiraOrdem))
                                 ? fCamposOrdenacao.split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                 : lChave;
  std::vector<int> lIndiceOrdem = indices(lOrdem);
  // Unlike in the key, a missing field is simply dropped from the order.
  lIndiceOrdem.erase(std::remove(lIndiceOrdem.begin(), lIndiceOrdem.end(), -1), lIndiceOrdem.end());
  dlg->AcrescentaLinhas(lLinhas, lIndiceOrdem);

  bool bResultado = false;
  // Lookup without showing the dialog: the first key field is compared with fSelecionados exactly
  // as given, without splitting or unquoting. It gives true even when no row matches, with key and
  // description cleared, so the caller must test the key. An empty result does not come here but
  // opens the dialog.
  if (fSoPesquisa && !fMultiplaEscolha && !cds->IsEmpty()) {
    TField* pChave = lChave.isEmpty() ? nullptr : cds->FindField(lChave.first());
    TField* pDescricao = fCampoDescricao.isEmpty() ? nullptr : cds->FindField(fCampoDescricao);
    bool bAchou = false;
    // Stops with the dataset on the row found, from which the key and description are then read.
    for (cds->First(); pChave && !cds->Eof(); cds->Next())
      if ((bAchou = pChave->AsString() == fSelecionados))
        break;
    if (bAchou) {
      fSelecionados = pChave->AsString();
      fDescSelecionados = pDescricao ? pDescricao->AsString() : QString();
    } else {
      fSelecionados.clear();
      fDescSelecionados.clear();
    }
    bResultado = true;
  } else {
    if (AntesDeExibir)
      AntesDeExibir(dlg.get());
    if (dlg->exec() == QDialog::Accepted) {
      QStringList lChaves;
      // Same key as chaveDaLinha builds, but read from the dataset's current record, so the cursor
      // must be on the wanted row.
      auto chaveAtual = [&] {
        QStringList lPartes;
        for (int iCampo : lIndiceChave)
          lPartes << (iCampo >= 0 ? cds->Fields(iCampo)->AsString() : QString());
        return lPartes.join(SeparadorChave);
      };
      if (fMultiplaEscolha) {
        TField* pSel = cds->FieldByName(QStringLiteral("Sel"));
        cds->DisableControls();
        for (cds->First(); !cds->Eof(); cds->Next())
          if (pSel->AsBoolean())
            lChaves << chaveAtual();
        // For function 284, accepting with nothing ticked returns every row; for the others it
        // returns an empty selection.
        if (lChaves.isEmpty() && fFuncaoPermissao == 284)
          for (cds->First(); !cds->Eof(); cds->Next())
            lChaves << chaveAtual();
        cds->EnableControls();
        fDescSelecionados.clear();
      } else if (!cds->IsEmpty()) {
        lChaves << chaveAtual();
        TField* pDescricao = fCampoDescricao.isEmpty() ? nullptr : cds->FindField(fCampoDescricao);
        fDescSelecionados = pDescricao ? pDescricao->AsString() : QString();
      }
      // The same keys are kept twice: as the caller's delimited text, and as a list still joined
      // by SeparadorChave.
      fSelecionados = MontaSelecionados(lChaves);
      fListaSelecionados = lChaves;
      bResultado = true;
    }
  }
  // Reached after a lookup, an accepted dialog and a cancelled one alike.
  dlg->FinalizaSelecao();
  return bResultado;
}
