// JSON write requests: {"tabela": ..., "where": "K1,K2", "acao": "E", "dataset": [rows]}.
// Each row is located by its key columns ("where", or the table's primary key) and then
// deleted (acao "E") or updated, or inserted when not found. The table and the key columns
// are checked against the database catalogue and written as quoted identifiers; every value is
// bound. A request that cannot be written raises and, in a transaction of its own when none
// is open, writes nothing.

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "db/Conexao.h"
#include "db/JsonDataSet.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

struct TRequisicaoGravacao
{
  std::unique_ptr<TClientDataSet> pLinhas;
  QString sAcao;
  QString sComando;                  // select of the row by its key, parameters :K1, :K2 ...
  std::vector<TField*> vCamposChave; // fields of the rows giving each parameter, in order
  std::vector<QStringList> vMembros; // members each row carries (an absent member is not written)
};

// Names of a comma text: commas and blanks separate, double quotes group.
QStringList ListaDeVirgulas(const QString& sTexto)
{
  QStringList l;
  QString sAtual;
  bool bAspas = false, bTem = false;
  for (QChar c : sTexto) {
    if (c == QLatin1Char('"')) {
      bAspas = !bAspas;
      bTem = true;
    } else if (!bAspas && (c == QLatin1Char(',') || c.isSpace())) {
      if (bTem)
        l << sAtual;
      sAtual.clear();
      bTem = false;
    } else {
      sAtual += c;
      bTem = true;
    }
  }
  if (bTem)
    l << sAtual;
  return l;
}

// A key value: a text that reads as a date ("yyyy-mm-dd", optionally with the time) after
// day 10 of the calendar goes as a date-time; anything else as it is.
QVariant ValorDaChave(const QVariant& v)
{
  if (v.typeId() != QMetaType::QString)
    return v;
  const QString s = v.toString().trimmed();
  for (const char* pFormato : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd'T'HH:mm:ss"}) {
    const QDateTime dt = LeDataHoraFormato(s, QLatin1String(pFormato));
    if (dt.isValid() && dt > QDateTime(QDate(1900, 1, 9), QTime(0, 0)))
      return dt;
  }
  return v;
}

// fChavePrimaria answers the primary key of a table when the request names no key.
TRequisicaoGravacao PreparaGravacao(TdmConexaoServer& srv, const QString& sJson,
                                    const std::function<QString(const QString&)>& fChavePrimaria)
{
  TRequisicaoGravacao req;
  QString sTabela, sWhere;
  LeJSONGravacao(sJson, req.pLinhas, sTabela, sWhere, req.sAcao);
  const QJsonArray linhasJson =
      QJsonDocument::fromJson(sJson.toUtf8()).object().value(QStringLiteral("dataset")).toArray();
  for (const QJsonValue& linha : linhasJson)
    req.vMembros.push_back(linha.toObject().keys());

  // The table as the catalogue knows it (names are upper case unless created quoted).
  QString sNomeTabela = sTabela.trimmed();
  QStringList lColunas = sNomeTabela.isEmpty() ? QStringList() : srv.BuscaColunas(sNomeTabela);
  if (lColunas.isEmpty() && !sNomeTabela.isEmpty()) {
    sNomeTabela = sNomeTabela.toUpper();
    lColunas = srv.BuscaColunas(sNomeTabela);
  }
  if (lColunas.isEmpty())
    throw EDatabaseError(QStringLiteral("Tabela [%1] não encontrada no banco de dados.").arg(sTabela));

  if (sWhere.isEmpty())
    sWhere = fChavePrimaria(sNomeTabela);
  QStringList lChaves;
  for (const QString& sChave : ListaDeVirgulas(sWhere)) {
    const QString sNome = sChave.trimmed();
    auto it = std::find_if(lColunas.begin(), lColunas.end(),
                           [&](const QString& c) { return c.compare(sNome, Qt::CaseInsensitive) == 0; });
    if (it == lColunas.end())
      throw EDatabaseError(QStringLiteral("Coluna [%1] não encontrada na tabela [%2].").arg(sNome, sTabela));
    lChaves << *it;
  }

  QString sCondicao;
  TClientDataSet& linhas = *req.pLinhas;
  for (int i = 0; i < linhas.FieldCount(); ++i)
    for (const QString& sChave : std::as_const(lChaves))
      if (sChave.compare(linhas.Fields(i)->FieldName().trimmed(), Qt::CaseInsensitive) == 0) {
        req.vCamposChave.push_back(linhas.Fields(i));
        sCondicao += (sCondicao.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" and ")) +
                     IdentificadorExatoSQL(sChave) + QStringLiteral(" = :K%1").arg(req.vCamposChave.size());
      }
  req.sComando = QStringLiteral("select * from ") + IdentificadorExatoSQL(sNomeTabela) +
                 (sCondicao.isEmpty() ? QStringLiteral(" where 1 = 0") : QStringLiteral(" where") + sCondicao);
  return req;
}

// Writes every row of the request through the destination dataset; after each row,
// pVerifica may raise when the row was not written.
void GravaLinhas(const TRequisicaoGravacao& req, TClientDataSet& destino, const std::function<void()>& pVerifica)
{
  TClientDataSet& linhas = *req.pLinhas;
  int iLinha = 0;
  for (linhas.First(); !linhas.Eof(); linhas.Next(), ++iLinha) {
    destino.Close();
    for (size_t i = 0; i < req.vCamposChave.size(); ++i)
      destino.Params()
          .ParamByName(QStringLiteral("K%1").arg(i + 1))
          .SetValue(ValorDaChave(req.vCamposChave[i]->Value()));
    destino.Open();
    if (req.sAcao == QLatin1String("E")) {
      if (!destino.IsEmpty())
        destino.Delete();
    } else {
      if (destino.IsEmpty())
        destino.Append();
      else
        destino.Edit();
      for (const QString& sMembro : req.vMembros[size_t(iLinha)])
        if (TField* f = destino.FindField(sMembro.trimmed()))
          f->SetValue(linhas.FieldByName(sMembro)->Value());
      destino.Post();
    }
    if (pVerifica)
      pVerifica();
  }
  destino.Close();
}

// Runs the write in a transaction of its own when none is open: all rows or none.
void NaTransacao(TdmConexaoServer& srv, const std::function<void()>& grava)
{
  const bool bPropria = !srv.EmTransacao();
  if (bPropria && !srv.IniciaTransacao())
    throw EDatabaseError(srv.GetMensagemErro());
  try {
    grava();
  } catch (...) {
    if (bPropria)
      srv.RollbackTransacao();
    throw;
  }
  if (bPropria && !srv.ComitaTransacao())
    throw EDatabaseError(srv.GetMensagemErro());
}

} // namespace

void TdmConexaoServer::GravaBanco(const QString& pJson)
{
  const TRequisicaoGravacao req =
      PreparaGravacao(*this, pJson, [this](const QString& sTabela) { return BuscaChavePrimaria(sTabela); });
  NaTransacao(*this, [&] {
    cdsAux1->Close();
    cdsAux1->SetCommandText(req.sComando);
    cdsAux1->FetchParams();
    GravaLinhas(req, *cdsAux1, [this] {
      // A row the database rejected stays in the change log with its reason kept.
      if (cdsAux1->ChangeCount() > 0) {
        cdsAux1->CancelUpdates();
        throw EDatabaseError(sPvMensagemErro);
      }
    });
  });
}

void TdmConexao::GravaBanco(const QString& pJson, TClientDataSet* pDataset)
{
  const TRequisicaoGravacao req =
      PreparaGravacao(*Srv(), pJson, [this](const QString& sTabela) { return BuscaChavePrimaria(sTabela); });
  NaTransacao(*Srv(), [&] {
    pDataset->Close();
    pDataset->SetCommandText(req.sComando);
    pDataset->Params().Clear();
    for (size_t i = 0; i < req.vCamposChave.size(); ++i)
      pDataset->Params().CreateParam(req.vCamposChave[i]->DataType(), QStringLiteral("K%1").arg(i + 1), ptInput);
    GravaLinhas(req, *pDataset, nullptr);
  });
}
