#include "db/ObjetosPrograma.h"

#include "app/Aplicacao.h"
#include "app/DialetoBanco.h"
#include "db/Conexao.h"
#include "db/MonitorSQL.h"
#include "db/SQLConnection.h"
#include "db/TiposDataSet.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

using TTipoObjeto = TObjetoPrograma::TTipo;

TObjetoPrograma Tabela_(const char* sTabela, const char* sChave, TRecursoBanco r)
{
  return {TTipoObjeto::Tabela, QString::fromLatin1(sTabela), {}, QString::fromLatin1(sChave), r};
}
TObjetoPrograma Coluna_(const char* sTabela, const char* sColuna, const char* sTipo, TRecursoBanco r)
{
  return {TTipoObjeto::Coluna, QString::fromLatin1(sTabela), QString::fromLatin1(sColuna), QString::fromLatin1(sTipo),
          r};
}
TObjetoPrograma Indice_(const char* sTabela, const char* sIndice, const char* sColunas)
{
  return {TTipoObjeto::Indice, QString::fromLatin1(sTabela), QString::fromLatin1(sIndice),
          QString::fromLatin1(sColunas), TRecursoBanco::Nenhum};
}
TObjetoPrograma Sequencia_(const char* sTabela, const char* sSequencia, const char* sColunaId, TRecursoBanco r)
{
  return {TTipoObjeto::Sequencia, QString::fromLatin1(sTabela), QString::fromLatin1(sSequencia),
          QString::fromLatin1(sColunaId), r};
}

} // namespace

// clang-format off
const QList<TObjetoPrograma>& ObjetosPrograma()
{
  // A new column is one Coluna_ line: on a database whose table exists it is added, with a
  // new table it comes in the table's CREATE.
  static const QList<TObjetoPrograma> lObjetos{
      // Documents of the national distribution the download could not store, one row per company,
      // dealership, NSU sequence (TABELA: 'FAT_NFE_DOWNLOAD' or 'FAT_CTE_DOWNLOAD', as the NSU
      // counters of GER_NUMERADOR) and NSU: the item's schema, its access key when it could be
      // read, why it was left out and when. The download goes on past such a document.
      // NSU_RESOLUCAO and DTA_RESOLUCAO: the NSU of the later delivery of the same key that was
      // stored, and when; null while the failure still needs attention.
      Tabela_("FAT_NFE_DOWNLOAD_FALHA", "EMPRESA, REVENDA, TABELA, NSU", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_FALHA", "EMPRESA", "INTEGER NOT NULL", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_FALHA", "REVENDA", "INTEGER NOT NULL", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_FALHA", "TABELA", "VARCHAR(20) NOT NULL", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_FALHA", "NSU", "BIGINT NOT NULL", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_FALHA", "SCHEMA_DOC", "VARCHAR(60)", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_FALHA", "CHAVE_NFE", "VARCHAR(44)", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_FALHA", "MOTIVO", "VARCHAR(1000)", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_FALHA", "DTA_REGISTRO", "TIMESTAMP", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_FALHA", "NSU_RESOLUCAO", "BIGINT", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_FALHA", "DTA_RESOLUCAO", "TIMESTAMP", TRecursoBanco::DownloadDFe),
      // The pacing of the national distribution services, per CNPJ, environment (1 production,
      // 2 homologation) and NSU sequence (TABELA as above): the status of the last answer after
      // which the service must not be asked for an hour ("137" nothing more, "138" a batch that
      // reached the service's maxNSU, "656" improper use) and when it came, in UTC.
      Tabela_("FAT_NFE_DOWNLOAD_ESPERA", "CNPJ, AMBIENTE, TABELA", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_ESPERA", "CNPJ", "VARCHAR(14) NOT NULL", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_ESPERA", "AMBIENTE", "INTEGER NOT NULL", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_ESPERA", "TABELA", "VARCHAR(20) NOT NULL", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_ESPERA", "STATUS_RESPOSTA", "VARCHAR(4)", TRecursoBanco::DownloadDFe),
      Coluna_("FAT_NFE_DOWNLOAD_ESPERA", "DTA_RESPOSTA_UTC", "TIMESTAMP NOT NULL", TRecursoBanco::DownloadDFe),
      // The round robin of the CRM contact distribution: the salesperson who took the last turn
      // in a company and dealership and the line of the list that named him (a salesperson may
      // be listed more than once). A distribution holds this row (locked) while it hands out a
      // turn.
      Tabela_("CAC_VEZ_DISTRIBUICAO", "EMPRESA, REVENDA", TRecursoBanco::DistribuicaoContatos),
      Coluna_("CAC_VEZ_DISTRIBUICAO", "EMPRESA", "INTEGER NOT NULL", TRecursoBanco::DistribuicaoContatos),
      Coluna_("CAC_VEZ_DISTRIBUICAO", "REVENDA", "INTEGER NOT NULL", TRecursoBanco::DistribuicaoContatos),
      Coluna_("CAC_VEZ_DISTRIBUICAO", "VENDEDOR", "INTEGER", TRecursoBanco::DistribuicaoContatos),
      Coluna_("CAC_VEZ_DISTRIBUICAO", "POSICAO", "INTEGER", TRecursoBanco::DistribuicaoContatos),
      // Data-lake send marks of vehicles and labour services, as those of the master data.
      Coluna_("VEI_VEICULO", "ENVIADO_DATALAKE", "CHAR(1)", TRecursoBanco::DataLakeVeiculos),
      Coluna_("VEI_VEICULO", "DTA_ENVIADO_DATALAKE", "TIMESTAMP", TRecursoBanco::DataLakeVeiculos),
      Coluna_("OFI_SERVICO", "ENVIADO_DATALAKE", "CHAR(1)", TRecursoBanco::DataLakeVeiculos),
      Coluna_("OFI_SERVICO", "DTA_ENVIADO_DATALAKE", "TIMESTAMP", TRecursoBanco::DataLakeVeiculos),
      // The credit command an answer of the ERP integration belongs to, when the integration
      // program fills it: the credit check never takes an older command's answer for its own.
      Coluna_("IWS_SAP_RETORNO", "ID_COMANDO", "INTEGER", TRecursoBanco::CreditoERP),
      // Identifiers of the export periods, their movements, files, snapshots and change log: one
      // sequence per table, so that two workstations saving at once never take the same ID.
      Sequencia_("GER_PERIODO", "GEN_GER_PERIODO", "ID", TRecursoBanco::PeriodosExportacao),
      Sequencia_("GER_PERIODO_MOVIMENTACAO", "GEN_GER_PERIODO_MOVIMENTACAO", "ID", TRecursoBanco::PeriodosExportacao),
      Sequencia_("GER_PERIODO_MOV_ARQ", "GEN_GER_PERIODO_MOV_ARQ", "ID", TRecursoBanco::PeriodosExportacao),
      Sequencia_("GER_PERIODO_MOV_CONFTELA", "GEN_GER_PERIODO_MOV_CONFTELA", "ID", TRecursoBanco::PeriodosExportacao),
      Sequencia_("GER_PERIODO_MOV_LOG", "GEN_GER_PERIODO_MOV_LOG", "ID", TRecursoBanco::PeriodosExportacao),
      // Indexes of the program's lookups: by access key, customer, CPF/CNPJ, public part code,
      // chassis, and the rule tables read by their leading columns.
      Indice_("CAC_CONTATO", "IX_CAC_CONTATO_ENCAMINHADO", "USUARIO_ENCAMINHADO, DTA_CONTATO"),
      Indice_("CAC_CONTATO", "IX_CAC_CONTATO_CLIENTE", "CLIENTE"),
      Indice_("FAT_CST_IPI", "IX_FAT_CST_IPI", "EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO"),
      Indice_("FAT_CST_PIS_COFINS", "IX_FAT_CST_PIS_COFINS", "EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO"),
      Indice_("FAT_MOVIMENTO_CAPA", "IX_FAT_MOVIMENTO_CAPA_CHAVE", "NFE_CHAVE_ACESSO"),
      Indice_("FAT_MOVIMENTO_ITEM", "IX_FAT_MOVIMENTO_ITEM_ESTOQUE", "EMPRESA, ITEM_ESTOQUE"),
      Indice_("FAT_PESSOA_FISICA", "IX_FAT_PESSOA_FISICA_CPF", "CPF"),
      Indice_("FAT_PESSOA_JURIDICA", "IX_FAT_PESSOA_JURIDICA_CGC", "CGC"),
      Indice_("FAT_REF_CODIGO_FISCAL", "IX_FAT_REF_CODIGO_FISCAL", "EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI"),
      Indice_("FAT_REF_NCM_COD_TRIB", "IX_FAT_REF_NCM_COD_TRIB", "EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, COD_TRIBUTACAO_ORI"),
      Indice_("FAT_XMLNFE_RECEBIDO", "IX_FAT_XMLNFE_RECEBIDO_CHAVE", "CHAVE_NFE"),
      Indice_("FIN_TITULO", "IX_FIN_TITULO_CLIENTE", "CLIENTE"),
      Indice_("GER_MENSAGEM", "IX_GER_MENSAGEM_DESTINO", "USUARIO_DESTINO, SITUACAO"),
      Indice_("GER_PERIODO", "IDX_GER_PERIODO_FAIXA", "EMPRESA, REVENDA, MENU, DATA_INICIO, DATA_FIM"),
      Indice_("GER_PERIODO_MOV_ARQ", "IDX_GER_PERIODO_MOV_ARQ_MOV", "ID_PERIODO_MOVIMENTACAO"),
      Indice_("GER_PERIODO_MOV_CONFTELA", "IDX_GER_PERIODO_MOV_CONFT_MOV", "ID_PERIODO_MOVIMENTACAO"),
      Indice_("GER_PERIODO_MOV_LOG", "IDX_GER_PERIODO_MOV_LOG_MOV", "ID_PERIODO_MOVIMENTACAO"),
      Indice_("GER_PERIODO_MOVIMENTACAO", "IDX_GER_PERIODO_MOV_PERIODO", "ID_PERIODO"),
      Indice_("GER_USUARIO_GRID", "IDX_GER_USUARIO_GRID", "USUARIO, NOME_UNIT, NOME_GRID"),
      Indice_("GMA_ORCAMENTO_VALORES", "IX_GMA_ORCAMENTO_VALORES", "EMPRESA, REVENDA, ORIGEM, DEPARTAMENTO"),
      Indice_("LOC_CONTRATO_MOVIMENTO", "IX_LOC_CONTRATO_MOV_NOTA", "EMPRESA, REVENDA, NUMERO_NOTA_FISCAL"),
      Indice_("OFI_FICHA_PROPRIETARIO", "IX_OFI_FICHA_PROPRIETARIO_CLI", "CLIENTE"),
      Indice_("PEC_ITEM_ESTOQUE", "IX_PEC_ITEM_ESTOQUE_PUB", "EMPRESA, ITEM_ESTOQUE_PUB"),
      Indice_("VEI_VEICULO", "IX_VEI_VEICULO_CHASSI", "CHASSI"),
  };
  return lObjetos;
}
// clang-format on

QString TObjetoPrograma::Rotulo() const
{
  switch (Tipo) {
  case TTipoObjeto::Tabela: return QStringLiteral("tabela ") + sTabela;
  case TTipoObjeto::Coluna: return QStringLiteral("coluna %1.%2").arg(sTabela, sNome);
  case TTipoObjeto::Indice: return QStringLiteral("índice %1 de %2").arg(sNome, sTabela);
  case TTipoObjeto::Sequencia: return QStringLiteral("sequência ") + sNome;
  }
  return sNome;
}

namespace {

// The rows of a catalogue query with one bound value, each row's columns in a list.
QList<QStringList> Catalogo(const QSqlDatabase& db, const QString& sComando, const QString& sValor)
{
  QSqlQuery q(db);
  TMonitorSQL::Registra(q.driver(), sComando);
  q.setForwardOnly(true);
  if (!q.prepare(sComando) || (q.addBindValue(sValor), !q.exec()))
    throw EDatabaseError(QStringLiteral("O catálogo do banco de dados não pôde ser lido: ") +
                         TextoErroSQL(q.lastError()));
  QList<QStringList> lLinhas;
  while (q.next()) {
    QStringList l;
    for (int i = 0; i < q.record().count(); ++i)
      l << q.value(i).toString().trimmed().toUpper();
    lLinhas << l;
  }
  return lLinhas;
}

QStringList Colunas(const QString& sLista)
{
  QStringList l;
  for (const QString& s : sLista.split(u','))
    l << s.trimmed().toUpper();
  return l;
}

} // namespace

QList<TObjetoPrograma> ObjetosFaltantes(const QSqlDatabase& db, const TDialetoBanco& dialeto,
                                        std::optional<TRecursoBanco> recurso)
{
  QHash<QString, QSet<QString>> mColunas;      // table -> its columns (empty: no table)
  QHash<QString, QList<QStringList>> mIndices; // table -> the columns of each of its indexes
  QHash<QString, QStringList> mNomesIndices;   // table -> the names of its indexes
  QList<TObjetoPrograma> lFaltantes;
  QSet<QString> setTabelasFaltantes;
  for (const TObjetoPrograma& o : ObjetosPrograma()) {
    if (recurso && o.Recurso != *recurso)
      continue;
    bool bFalta = false;
    switch (o.Tipo) {
    case TTipoObjeto::Tabela:
    case TTipoObjeto::Coluna: {
      if (!mColunas.contains(o.sTabela)) {
        QSet<QString>& set = mColunas[o.sTabela];
        for (const QStringList& l : Catalogo(db, dialeto.ComandoColunas(), o.sTabela))
          set.insert(l.value(0));
      }
      const QSet<QString>& set = mColunas[o.sTabela];
      if (o.Tipo == TTipoObjeto::Tabela) {
        bFalta = set.isEmpty();
        if (bFalta)
          setTabelasFaltantes.insert(o.sTabela);
      } else
        bFalta = !setTabelasFaltantes.contains(o.sTabela) && !set.contains(o.sNome);
      break;
    }
    case TTipoObjeto::Indice: {
      if (!mIndices.contains(o.sTabela)) {
        QList<QStringList>& l = mIndices[o.sTabela];
        QStringList& lNomes = mNomesIndices[o.sTabela];
        for (const QStringList& lLinha : Catalogo(db, dialeto.ComandoIndices(), o.sTabela)) {
          if (lNomes.isEmpty() || lNomes.last() != lLinha.value(0)) {
            lNomes << lLinha.value(0);
            l << QStringList();
          }
          l.last() << lLinha.value(1);
        }
      }
      // An index of another name whose leading columns are these serves as well.
      const QStringList lProprias = Colunas(o.sDefinicao);
      bFalta = !mNomesIndices[o.sTabela].contains(o.sNome.toUpper()) &&
               std::none_of(mIndices[o.sTabela].cbegin(), mIndices[o.sTabela].cend(),
                            [&](const QStringList& l) { return l.mid(0, lProprias.size()) == lProprias; });
      break;
    }
    case TTipoObjeto::Sequencia:
      bFalta = Catalogo(db, dialeto.ComandoSequencia(), o.sNome).value(0).value(0).toInt() == 0;
      break;
    }
    if (bFalta)
      lFaltantes << o;
  }
  return lFaltantes;
}

QString MensagemObjetosFaltantes(const QList<TObjetoPrograma>& lFaltantes)
{
  QStringList l;
  for (const TObjetoPrograma& o : lFaltantes)
    l << o.Rotulo();
  return QStringLiteral("O banco de dados não tem o que esta versão do programa usa: %1.\n"
                        "O comando atualizabanco, com o banco de dados do conexao.dat, cria o que falta.")
      .arg(l.join(QLatin1String(", ")));
}

QString ObjetosFaltantesNaConexao(TdmConexao& con, std::optional<TRecursoBanco> recurso)
{
  const QList<TObjetoPrograma> l =
      ObjetosFaltantes(con.SQLConnection()->Banco(), TDialetoBanco::DoTipo(con.Aplicacao().BancoDados()), recurso);
  return l.isEmpty() ? QString() : MensagemObjetosFaltantes(l);
}

void ExigeObjetos(TdmConexao& con, TRecursoBanco recurso)
{
  if (const QString s = ObjetosFaltantesNaConexao(con, recurso); !s.isEmpty())
    throw EDatabaseError(s);
}

QString ComandoDoObjeto(const TObjetoPrograma& o, const TDialetoBanco& dialeto, qint64 iPrimeiro)
{
  switch (o.Tipo) {
  case TTipoObjeto::Tabela: {
    QList<QPair<QString, QString>> lColunas;
    for (const TObjetoPrograma& c : ObjetosPrograma())
      if (c.Tipo == TTipoObjeto::Coluna && c.sTabela == o.sTabela)
        lColunas.append({c.sNome, c.sDefinicao});
    return dialeto.CriaTabela(o.sTabela, lColunas, o.sDefinicao);
  }
  case TTipoObjeto::Coluna: return dialeto.AcrescentaColuna(o.sTabela, o.sNome, o.sDefinicao);
  case TTipoObjeto::Indice: return dialeto.CriaIndice(o.sNome, o.sTabela, o.sDefinicao);
  case TTipoObjeto::Sequencia: return dialeto.CriaSequencia(o.sNome, iPrimeiro);
  }
  return QString();
}

namespace {

bool Falha(QString* psErro, const QString& sTexto)
{
  if (psErro)
    *psErro = sTexto;
  return false;
}

// Runs a statement in the open transaction; the engine's message when it fails.
std::optional<QString> Executa(QSqlQuery& q, const QString& sComando)
{
  TMonitorSQL::Registra(q.driver(), sComando);
  if (q.exec(sComando))
    return std::nullopt;
  return TextoErroSQL(q.lastError());
}

} // namespace

bool AtualizaBanco(const QSqlDatabase& dbBanco, const TDialetoBanco& dialeto, QStringList& lCriados, QString* psErro)
{
  QSqlDatabase db = dbBanco;
  lCriados.clear();
  QList<TObjetoPrograma> lFaltantes;
  try {
    lFaltantes = ObjetosFaltantes(db, dialeto);
  } catch (const EDatabaseError& e) {
    return Falha(psErro, e.Mensagem());
  }
  if (lFaltantes.isEmpty())
    return true;
  // Firebird takes every DDL statement of the run in one transaction and does their work at
  // its commit: nothing is created unless everything is.
  if (!db.transaction())
    return Falha(psErro, QStringLiteral("A transação não pôde ser aberta: ") + TextoErroSQL(db.lastError()));
  QStringList lRotulos;
  for (const TObjetoPrograma& o : lFaltantes) {
    QSqlQuery q(db);
    qint64 iPrimeiro = 1;
    std::optional<QString> sErro;
    if (o.Tipo == TTipoObjeto::Sequencia) {
      sErro = Executa(q, QStringLiteral("select max(%1) from %2").arg(o.sDefinicao, o.sTabela));
      if (!sErro && q.next())
        iPrimeiro = q.value(0).toLongLong() + 1;
      q.finish();
    }
    if (!sErro)
      sErro = Executa(q, ComandoDoObjeto(o, dialeto, iPrimeiro));
    if (sErro) {
      db.rollback();
      return Falha(psErro, QStringLiteral("Não foi possível criar %1: %2").arg(o.Rotulo(), *sErro));
    }
    lRotulos << o.Rotulo();
  }
  if (!db.commit()) {
    const QString sErro = TextoErroSQL(db.lastError());
    db.rollback();
    return Falha(psErro,
                 QStringLiteral("Não foi possível criar %1: %2").arg(lRotulos.join(QLatin1String(", ")), sErro));
  }
  lCriados = lRotulos;
  return true;
}

bool CatalogoDanificado(const QString& sErroBanco)
{
  // The engine's messages (firebird.msg) of isc_bug_check and isc_invld_cnstrnt_type,
  // isc_db_corrupt, isc_metadata_corrupt, isc_badpagtyp, isc_corrupt and isc_badrelation,
  // isc_badpage, isc_badindex, isc_indexnotdefined and isc_idx_create_err.
  for (const char* sMarca :
       {"internal Firebird consistency check", "database file appears corrupt", "corrupt system table",
        "is of wrong type (expected", "database corrupted", "checksum error on database page", "index is broken",
        "there is no index in table", "cannot create index"})
    if (sErroBanco.contains(QLatin1String(sMarca), Qt::CaseInsensitive))
      return true;
  return false;
}

QString MensagemFalhaAtualizaBanco(const QString& sBanco, const QString& sErro, const QString& sUsuario)
{
  // The copy beside the command, the new database beside the old one; a server's database needs
  // the server's password, an embedded one none.
  const qsizetype iArquivo = std::max(sBanco.lastIndexOf(u'/'), sBanco.lastIndexOf(u':')) + 1;
  const QString sNome = sBanco.mid(iArquivo);
  const qsizetype iExtensao = sNome.lastIndexOf(u'.');
  const QString sBase = iExtensao > 0 ? sNome.left(iExtensao) : sNome;
  const QString sCopia = sBase + QStringLiteral(".fbk");
  const QString sNovo = sBanco.left(iArquivo) + sBase + QStringLiteral("-restaurado") +
                        (iExtensao > 0 ? sNome.mid(iExtensao) : QStringLiteral(".fdb"));
  const bool bServidor = !sBanco.startsWith(u'/') && sBanco.contains(u':');
  const QString sLogin =
      QStringLiteral("-user ") + sUsuario + (bServidor ? QStringLiteral(" -password <senha>") : QString());
  const QString sBackup = QStringLiteral("  gbak -b %1 %2 %3").arg(sLogin, sBanco, sCopia);
  const QString sRestaura = QStringLiteral("  gbak -c %1 %2 %3").arg(sLogin, sCopia, sNovo);
  if (CatalogoDanificado(sErro))
    return QStringLiteral("%1\nO banco de dados %2 ficou como estava, mas o Firebird informa que o catálogo dele está "
                          "danificado: nada pode ser criado nele assim, e o gfix não o conserta.\n"
                          "Faça uma cópia de segurança do banco de dados e restaure-a em um banco de dados novo (a "
                          "restauração reconstrói o catálogo):\n%3\n%4\n"
                          "Depois execute o atualizabanco no banco de dados novo e aponte o conexao.dat para ele.")
        .arg(sErro, sBanco, sBackup, sRestaura);
  return QStringLiteral("%1\nO banco de dados %2 ficou como estava.\n"
                        "Antes de executar o atualizabanco de novo, faça uma cópia de segurança do banco de dados:\n"
                        "%3\n"
                        "Se o banco de dados não abrir mais depois, restaure a cópia em um banco de dados novo e "
                        "aponte o conexao.dat para ele:\n%4")
      .arg(sErro, sBanco, sBackup, sRestaura);
}
