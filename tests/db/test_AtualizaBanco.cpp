// The objects the program adds to the dealer schema: the upgrade of an older database by the
// atualizabanco command, its refusal that leaves the database as it was, the schema scripts that
// create only what a dealership's database already holds, and the objects' texts per kind.

#include "app/DialetoBanco.h"
#include "db/CriaBanco.h"
#include "db/ObjetosPrograma.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DemoAtualizada.h"
#include "tests/support/Espera.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Values of a one-column query, in its order.
QStringList Coluna(QSqlDatabase db, const QString& sSql)
{
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec(sSql)) << sSql.toStdString();
  QStringList l;
  while (q.next())
    l << q.value(0).toString().trimmed();
  return l;
}

QStringList LinhasCriadas(const QString& sSaida)
{
  QStringList l;
  for (const QString& s : sSaida.split(u'\n'))
    if (s.startsWith(u"Criado: "_qs))
      l << s.mid(8);
  return l;
}

// The writes atualizabanco made on its database, as the library preloaded into it counted them
// (tests/db/morte_na_escrita); -1 when the count cannot be read.
qint64 EscritasContadasNoBanco(const QString& sContador)
{
  QFile f(sContador);
  quint64 iEscritas = 0;
  if (!f.open(QIODevice::ReadOnly) || f.read(reinterpret_cast<char*>(&iEscritas), sizeof iEscritas) != sizeof iEscritas)
    return -1;
  return qint64(iEscritas);
}

struct TExecucaoMortaNaEscrita
{
  bool bMorto = false;   // killed in place of its write of the limit
  qint64 iEscritas = -1; // its writes on the database (when killed: the limit)
  int iCodigo = -1;      // its exit code when it ended by itself
  QString sSaida;
};

// atualizabanco run on the database with tests/db/morte_na_escrita preloaded: its writes on the
// database counted from every thread, and, with iLimite, the process killed (SIGKILL) in place of
// its iLimite-th write, whatever the machine's load. The run is waited for as long as it writes:
// one that makes no write for iEsperaTeste is killed, and counts as neither killed at its limit
// nor ended by itself.
TExecucaoMortaNaEscrita ExecutaMorrendoNaEscrita(const QString& sBanco, qint64 iLimite = 0)
{
  TExecucaoMortaNaEscrita r;
  QTemporaryDir dirContador;
  const QString sContador = dirContador.filePath(u"escritas"_qs);
  {
    QFile f(sContador);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(sizeof(quint64), '\0')) != sizeof(quint64))
      return r;
  }
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(u"LD_PRELOAD"_qs, QStringLiteral(EIS_MORTE_NA_ESCRITA));
  ambiente.insert(u"EIS_ESCRITAS_ARQUIVO"_qs, sBanco);
  ambiente.insert(u"EIS_ESCRITAS_CONTADOR"_qs, sContador);
  if (iLimite > 0)
    ambiente.insert(u"EIS_ESCRITAS_LIMITE"_qs, QString::number(iLimite));
  QProcess p;
  p.setProcessEnvironment(ambiente);
  p.start(QStringLiteral(EIS_ATUALIZABANCO), {sBanco});
  if (!p.waitForStarted(iEsperaTeste))
    return r;
  for (qint64 iVistas = -1; !p.waitForFinished(iEsperaTeste);) {
    const qint64 iEscritas = EscritasContadasNoBanco(sContador);
    if (iEscritas == iVistas) {
      p.kill();
      p.waitForFinished(iEsperaTeste);
      return r;
    }
    iVistas = iEscritas;
  }
  r.iEscritas = EscritasContadasNoBanco(sContador);
  r.bMorto = p.exitStatus() == QProcess::CrashExit && iLimite > 0 && r.iEscritas == iLimite;
  if (p.exitStatus() == QProcess::NormalExit)
    r.iCodigo = p.exitCode();
  r.sSaida = QString::fromUtf8(p.readAllStandardOutput());
  return r;
}

} // namespace

TEST(AtualizaBanco, DemoAntigaGanhaTudoNaPrimeiraENadaNaSegunda)
{
  const TDemoAtualizada& demo = DemoAtualizada();
  ASSERT_EQ(demo.primeira.iCodigo, 0) << demo.primeira.sErros.toStdString();
  // Every object once, a table with its columns in one line.
  const QStringList lCriados = LinhasCriadas(demo.primeira.sSaida);
  EXPECT_EQ(lCriados.size(), 37) << demo.primeira.sSaida.toStdString();
  for (const char* s :
       {"tabela FAT_NFE_DOWNLOAD_FALHA", "tabela FAT_NFE_DOWNLOAD_ESPERA", "tabela CAC_VEZ_DISTRIBUICAO",
        "coluna VEI_VEICULO.ENVIADO_DATALAKE", "coluna VEI_VEICULO.DTA_ENVIADO_DATALAKE",
        "coluna OFI_SERVICO.ENVIADO_DATALAKE", "coluna OFI_SERVICO.DTA_ENVIADO_DATALAKE",
        "coluna IWS_SAP_RETORNO.ID_COMANDO", "sequência GEN_GER_PERIODO", "sequência GEN_GER_PERIODO_MOV_LOG",
        "índice IX_FAT_MOVIMENTO_CAPA_CHAVE de FAT_MOVIMENTO_CAPA"})
    EXPECT_EQ(lCriados.count(QString::fromUtf8(s)), 1) << s;
  EXPECT_TRUE(demo.primeira.sSaida.contains(u"37 objeto(s) criado(s)"_qs)) << demo.primeira.sSaida.toStdString();
  EXPECT_EQ(demo.segunda.iCodigo, 0) << demo.segunda.sErros.toStdString();
  EXPECT_TRUE(LinhasCriadas(demo.segunda.sSaida).isEmpty()) << demo.segunda.sSaida.toStdString();
  EXPECT_TRUE(demo.segunda.sSaida.contains(u"nada foi criado"_qs)) << demo.segunda.sSaida.toStdString();

  // The engine's own catalogue: the tables with their key, the columns, and the period sequence
  // starting past the period of ID 41 the database already held.
  TBancoTeste banco(demo.sArquivo);
  QSqlDatabase db = banco.Conexao();
  EXPECT_EQ(Coluna(db, u"select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME ="
                       " 'CAC_VEZ_DISTRIBUICAO' order by RDB$FIELD_POSITION"_qs),
            (QStringList{u"EMPRESA"_qs, u"REVENDA"_qs, u"VENDEDOR"_qs, u"POSICAO"_qs}));
  EXPECT_EQ(Coluna(db, u"select S.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS C join RDB$INDEX_SEGMENTS S on"
                       " S.RDB$INDEX_NAME = C.RDB$INDEX_NAME where C.RDB$RELATION_NAME = 'FAT_NFE_DOWNLOAD_FALHA'"
                       " and C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' order by S.RDB$FIELD_POSITION"_qs),
            (QStringList{u"EMPRESA"_qs, u"REVENDA"_qs, u"TABELA"_qs, u"NSU"_qs}));
  // (Firebird 3 hands out the value after its initial one first.)
  EXPECT_EQ(Coluna(db, u"select RDB$INITIAL_VALUE from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_GER_PERIODO'"_qs),
            QStringList{u"41"_qs});
  EXPECT_EQ(Coluna(db, u"select RDB$INITIAL_VALUE from RDB$GENERATORS where RDB$GENERATOR_NAME ="
                       " 'GEN_GER_PERIODO_MOV_LOG'"_qs),
            QStringList{u"0"_qs});
  EXPECT_TRUE(ObjetosFaltantes(db, TDialetoBanco::DoTipo(u"INTERBASE"_qs)).isEmpty());
}

// A table of the list as an earlier version made it gets the columns added since, its rows kept.
TEST(AtualizaBanco, TabelaDeVersaoAnteriorGanhaAsColunasNovas)
{
  TBancoTeste banco;
  banco.Executa({u"alter table FAT_NFE_DOWNLOAD_FALHA drop NSU_RESOLUCAO"_qs,
                 u"alter table FAT_NFE_DOWNLOAD_FALHA drop DTA_RESOLUCAO"_qs,
                 u"insert into FAT_NFE_DOWNLOAD_FALHA (EMPRESA, REVENDA, TABELA, NSU, MOTIVO) values"
                 " (1, 1, 'FAT_NFE_DOWNLOAD', 7, 'ilegivel')"_qs});
  banco.Fecha();
  const TExecucaoComando e = ExecutaAtualizaBanco({banco.Arquivo()});
  ASSERT_EQ(e.iCodigo, 0) << e.sErros.toStdString();
  EXPECT_EQ(LinhasCriadas(e.sSaida), (QStringList{u"coluna FAT_NFE_DOWNLOAD_FALHA.NSU_RESOLUCAO"_qs,
                                                  u"coluna FAT_NFE_DOWNLOAD_FALHA.DTA_RESOLUCAO"_qs}))
      << e.sSaida.toStdString();
  QSqlDatabase db = banco.Conexao();
  EXPECT_EQ(Coluna(db, u"select NSU || '|' || MOTIVO || '|' || coalesce(NSU_RESOLUCAO, 'aberta')"
                       " from FAT_NFE_DOWNLOAD_FALHA"_qs),
            QStringList{u"7|ilegivel|aberta"_qs});
}

TEST(AtualizaBanco, FalhaNomeiaOObjetoEDeixaOBancoComoEstava)
{
  TBancoTeste banco;
  // The name of a missing index is taken by an index of another table: its CREATE fails, after the
  // table and the column before it in the run were created.
  banco.Executa({u"drop table FAT_NFE_DOWNLOAD_FALHA"_qs, u"alter table VEI_VEICULO drop ENVIADO_DATALAKE"_qs,
                 u"drop index IX_VEI_VEICULO_CHASSI"_qs,
                 u"create index IX_VEI_VEICULO_CHASSI on FAT_CLIENTE (NOME)"_qs});
  banco.Fecha();
  const TExecucaoComando e = ExecutaAtualizaBanco({banco.Arquivo()});
  EXPECT_EQ(e.iCodigo, 1);
  EXPECT_TRUE(LinhasCriadas(e.sSaida).isEmpty()) << e.sSaida.toStdString();
  EXPECT_TRUE(e.sErros.startsWith(u"Não foi possível criar índice IX_VEI_VEICULO_CHASSI de VEI_VEICULO: "_qs))
      << e.sErros.toStdString();
  EXPECT_TRUE(e.sErros.contains(u"IX_VEI_VEICULO_CHASSI already exists"_qs))
      << "the engine's message: " << e.sErros.toStdString();
  EXPECT_TRUE(e.sErros.contains(u"ficou como estava"_qs));
  // How to take a backup before trying again, and how to restore it; the catalogue is sound.
  EXPECT_TRUE(e.sErros.contains(u"Antes de executar o atualizabanco de novo, faça uma cópia de segurança"_qs))
      << e.sErros.toStdString();
  const QString sCopia = QFileInfo(banco.Arquivo()).completeBaseName() + u".fbk"_qs;
  EXPECT_TRUE(e.sErros.contains(u"gbak -b -user sysdba "_qs + banco.Arquivo() + u' ' + sCopia))
      << e.sErros.toStdString();
  EXPECT_TRUE(e.sErros.contains(u"gbak -c -user sysdba "_qs + sCopia + u' ')) << e.sErros.toStdString();
  EXPECT_FALSE(e.sErros.contains(u"danificado"_qs)) << e.sErros.toStdString();
  QSqlDatabase db = banco.Conexao();
  EXPECT_EQ(Coluna(db, u"select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'FAT_NFE_DOWNLOAD_FALHA'"_qs),
            QStringList{u"0"_qs});
  EXPECT_EQ(Coluna(db, u"select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'VEI_VEICULO'"
                       " and RDB$FIELD_NAME = 'ENVIADO_DATALAKE'"_qs),
            QStringList{u"0"_qs});
  // A wrong command line, or a database that does not open, is no success either.
  EXPECT_EQ(ExecutaAtualizaBanco({}).iCodigo, 2);
  const TExecucaoComando semBanco = ExecutaAtualizaBanco({banco.Pasta() + u"/nao_existe.fdb"_qs});
  EXPECT_EQ(semBanco.iCodigo, 1);
  EXPECT_TRUE(semBanco.sErros.startsWith(u"[Erro 2004]"_qs)) << semBanco.sErros.toStdString();
}

// The engine's own words for a damaged database (its message file, through the client library)
// read as a damaged catalogue; those of an ordinary refusal do not.
TEST(AtualizaBanco, CatalogoDanificadoPelasPalavrasDoMotor)
{
  const auto texto = [](ISC_STATUS iCodigo) {
    static const char sArgumento[] = "PK_FAT_NFE_DOWNLOAD_FALHA";
    const ISC_STATUS aStatus[] = {isc_arg_gds,    isc_no_meta_update,
                                  isc_arg_gds,    iCodigo,
                                  isc_arg_string, ISC_STATUS(reinterpret_cast<intptr_t>(sArgumento)),
                                  isc_arg_string, ISC_STATUS(reinterpret_cast<intptr_t>(sArgumento)),
                                  isc_arg_string, ISC_STATUS(reinterpret_cast<intptr_t>(sArgumento)),
                                  isc_arg_end};
    const ISC_STATUS* p = aStatus;
    QStringList l;
    char aTexto[1024];
    while (fb_interpret(aTexto, sizeof aTexto, &p))
      l << QString::fromUtf8(aTexto);
    return l.join(u" - "_qs);
  };
  for (const ISC_STATUS iCodigo :
       {isc_bug_check, isc_db_corrupt, isc_metadata_corrupt, isc_badpagtyp, isc_corrupt, isc_badpage, isc_badindex,
        isc_badrelation, isc_indexnotdefined, isc_idx_create_err, isc_invld_cnstrnt_type})
    EXPECT_TRUE(CatalogoDanificado(texto(iCodigo))) << iCodigo << ": " << texto(iCodigo).toStdString();
  for (const ISC_STATUS iCodigo :
       {isc_no_dup, isc_dyn_dup_index, isc_lock_conflict, isc_no_priv, isc_dsql_relation_err, isc_index_root_page_full})
    EXPECT_FALSE(CatalogoDanificado(texto(iCodigo))) << iCodigo << ": " << texto(iCodigo).toStdString();
}

// A run killed while the engine commits the new objects can leave the catalogue damaged (objects
// are never half made, but the engine's own index structures are): the next run fails, the
// database as it was, and its message says the catalogue is damaged and to restore a backup into
// a new database, which then takes the objects. The kills fall in place of a write of the
// database, counted, not at times: a kill before the commit leaves the database as it was (the
// next run creates every object), one after it leaves it whole (nothing to create); the count is
// halved between the two until a kill falls inside the commit, whatever the machine's speed or
// load.
TEST(AtualizaBanco, CatalogoDanificadoPorExecucaoInterrompidaDizComoSair)
{
  TBancoTeste modelo;
  modelo.Executa(ComandosRemoveObjetosPrograma());
  modelo.Fecha();
  QTemporaryDir dir;
  const QString sBanco = dir.filePath(u"banco.fdb"_qs);
  ASSERT_TRUE(QFile::copy(modelo.Arquivo(), sBanco));
  // A whole run: how many writes it makes.
  const TExecucaoMortaNaEscrita inteira = ExecutaMorrendoNaEscrita(sBanco);
  ASSERT_EQ(inteira.iCodigo, 0) << inteira.sSaida.toStdString();
  ASSERT_GT(inteira.iEscritas, 1) << "the database's writes were not counted";
  const QStringList lTodos = LinhasCriadas(inteira.sSaida);
  ASSERT_FALSE(lTodos.isEmpty());

  // Counts known to fall before the commit and after it.
  qint64 iAntes = 0, iDepois = inteira.iEscritas;
  bool bDanificado = false;
  while (!bDanificado && iDepois - iAntes > 1) {
    QFile::remove(sBanco);
    ASSERT_TRUE(QFile::copy(modelo.Arquivo(), sBanco));
    const qint64 iLimite = (iAntes + iDepois) / 2;
    const TExecucaoMortaNaEscrita morta = ExecutaMorrendoNaEscrita(sBanco, iLimite);
    // A run may write a little less than the whole run counted: one that ended by itself before
    // its limit is past its commit.
    if (!morta.bMorto)
      ASSERT_EQ(morta.iCodigo, 0) << morta.sSaida.toStdString();
    const TExecucaoComando e = ExecutaAtualizaBanco({sBanco});
    SCOPED_TRACE((morta.bMorto ? "killed at " : "ended by itself at ") + std::to_string(morta.iEscritas) + " of " +
                 std::to_string(inteira.iEscritas) + " writes");
    if (e.iCodigo == 0) {
      const QStringList lCriados = LinhasCriadas(e.sSaida);
      ASSERT_TRUE(lCriados == lTodos || lCriados.isEmpty()) << e.sSaida.toStdString();
      if (lCriados.isEmpty())
        iDepois = iLimite;
      else
        iAntes = iLimite;
      continue;
    }
    bDanificado = true;
    EXPECT_EQ(e.iCodigo, 1);
    EXPECT_TRUE(e.sErros.contains(u"o Firebird informa que o catálogo dele está danificado"_qs))
        << e.sErros.toStdString();
    const QString sRestaurado = dir.filePath(u"banco-restaurado.fdb"_qs);
    EXPECT_TRUE(e.sErros.contains(u"gbak -c -user sysdba banco.fbk "_qs + sRestaurado)) << e.sErros.toStdString();
    const QString sGbak = QStandardPaths::findExecutable(u"gbak"_qs);
    if (sGbak.isEmpty())
      break;
    // The way out it gives: a backup restored into a new database, which then takes the objects.
    const QString sCopia = dir.filePath(u"banco.fbk"_qs);
    for (const QStringList& lArgs : {QStringList{u"-b"_qs, u"-user"_qs, u"sysdba"_qs, sBanco, sCopia},
                                     QStringList{u"-c"_qs, u"-user"_qs, u"sysdba"_qs, sCopia, sRestaurado}}) {
      QProcess gbak;
      gbak.start(sGbak, lArgs);
      ASSERT_TRUE(gbak.waitForFinished(iEsperaPrograma));
      ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
    }
    EXPECT_EQ(ExecutaAtualizaBanco({sRestaurado}).iCodigo, 0);
  }
  EXPECT_TRUE(bDanificado) << "no kill between " << iAntes << " and " << iDepois << " of " << inteira.iEscritas
                           << " writes left the catalogue damaged";
}

// The schema scripts create the dealer schema a dealership's database already holds (the
// table of tests/db/esquema_revenda.txt) and nothing else: an object a script would add beyond it
// would never reach an existing database, so it belongs to the program's list instead.
TEST(AtualizaBanco, EsquemaCriaSoOQueOBancoDaRevendaTem)
{
  QTemporaryDir dir;
  const QString sArquivo = dir.filePath(u"esquema.fdb"_qs);
  QString sErro;
  ASSERT_TRUE(CriaArquivoFirebird(sArquivo, &sErro)) << sErro.toStdString();
  TBancoTeste banco(sArquivo);
  QSqlDatabase db = banco.Conexao();
  ASSERT_TRUE(AplicaScripts(db, ScriptsDoSchema(), &sErro)) << sErro.toStdString();

  QFile f(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(u"esquema_revenda.txt"_qs));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  QMap<QString, QStringList> mEsperado;
  for (const QString& s : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
    if (!s.startsWith(u'#'))
      mEsperado.insert(s.section(u':', 0, 0), s.section(u':', 1).split(u' ', Qt::SkipEmptyParts));
  QMap<QString, QStringList> mCriado;
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(u"select trim(F.RDB$RELATION_NAME), trim(F.RDB$FIELD_NAME) from RDB$RELATION_FIELDS F"
                     " join RDB$RELATIONS R on R.RDB$RELATION_NAME = F.RDB$RELATION_NAME"
                     " where coalesce(R.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 2"_qs));
  while (q.next())
    mCriado[q.value(0).toString()] << q.value(1).toString();
  for (auto it = mCriado.cbegin(); it != mCriado.cend(); ++it)
    for (const QString& sColuna : it.value())
      EXPECT_TRUE(mEsperado.value(it.key()).contains(sColuna))
          << "db/schema creates " << it.key().toStdString() << "." << sColuna.toStdString()
          << ", which a dealership's database does not hold: add it to ObjetosPrograma() instead";
  EXPECT_EQ(mCriado.keys(), mEsperado.keys());
  // Indexes other than the keys', and sequences, come only from the list.
  EXPECT_EQ(Coluna(db, u"select trim(I.RDB$INDEX_NAME) from RDB$INDICES I where coalesce(I.RDB$SYSTEM_FLAG, 0) = 0"
                       " and not exists (select 1 from RDB$RELATION_CONSTRAINTS C"
                       " where C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"_qs),
            QStringList());
  EXPECT_EQ(
      Coluna(db, u"select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"_qs),
      QStringList());
  // And none of the list's objects is there already.
  QStringList lFaltantes;
  for (const TObjetoPrograma& o : ObjetosFaltantes(db, TDialetoBanco::DoTipo(u"INTERBASE"_qs)))
    lFaltantes << o.Rotulo();
  EXPECT_EQ(lFaltantes.size(), 37) << lFaltantes.join(u", "_qs).toStdString();
}

// The texts of each kind, as its manuals write them.
TEST(AtualizaBanco, ObjetosEmCadaTipoDeBanco)
{
  const auto Objeto = [](TObjetoPrograma::TTipo t, const char* sNome) {
    for (const TObjetoPrograma& o : ObjetosPrograma())
      if (o.Tipo == t && (o.sNome == QLatin1String(sNome) || o.sTabela == QLatin1String(sNome)))
        return o;
    ADD_FAILURE() << sNome;
    return TObjetoPrograma{};
  };
  using enum TObjetoPrograma::TTipo;
  const TObjetoPrograma tabela = Objeto(Tabela, "FAT_NFE_DOWNLOAD_ESPERA");
  const TObjetoPrograma coluna = Objeto(Coluna, "DTA_ENVIADO_DATALAKE");
  const TObjetoPrograma indice = Objeto(Indice, "IX_FAT_MOVIMENTO_CAPA_CHAVE");
  const TObjetoPrograma sequencia = Objeto(Sequencia, "GEN_GER_PERIODO");
  struct TCaso
  {
    const char* sTipo;
    const char* sTabela;
    const char* sColuna;
    const char* sSequencia;
  };
  const TCaso casos[] = {
      {"INTERBASE",
       "CREATE TABLE FAT_NFE_DOWNLOAD_ESPERA (CNPJ VARCHAR(14) NOT NULL, AMBIENTE INTEGER NOT NULL, TABELA VARCHAR(20)"
       " NOT NULL, STATUS_RESPOSTA VARCHAR(4), DTA_RESPOSTA_UTC TIMESTAMP NOT NULL, CONSTRAINT "
       "PK_FAT_NFE_DOWNLOAD_ESPERA"
       " PRIMARY KEY (CNPJ, AMBIENTE, TABELA))",
       "ALTER TABLE VEI_VEICULO ADD DTA_ENVIADO_DATALAKE TIMESTAMP", "CREATE SEQUENCE GEN_GER_PERIODO START WITH 41"},
      {"ORACLE",
       "CREATE TABLE FAT_NFE_DOWNLOAD_ESPERA (CNPJ VARCHAR2(14) NOT NULL, AMBIENTE NUMBER(10) NOT NULL, TABELA"
       " VARCHAR2(20) NOT NULL, STATUS_RESPOSTA VARCHAR2(4), DTA_RESPOSTA_UTC DATE NOT NULL, CONSTRAINT"
       " PK_FAT_NFE_DOWNLOAD_ESPERA PRIMARY KEY (CNPJ, AMBIENTE, TABELA))",
       "ALTER TABLE VEI_VEICULO ADD DTA_ENVIADO_DATALAKE DATE", "CREATE SEQUENCE GEN_GER_PERIODO START WITH 42"},
      {"SQLSERVER",
       "CREATE TABLE FAT_NFE_DOWNLOAD_ESPERA (CNPJ VARCHAR(14) NOT NULL, AMBIENTE INT NOT NULL, TABELA VARCHAR(20)"
       " NOT NULL, STATUS_RESPOSTA VARCHAR(4), DTA_RESPOSTA_UTC DATETIME NOT NULL, CONSTRAINT "
       "PK_FAT_NFE_DOWNLOAD_ESPERA"
       " PRIMARY KEY (CNPJ, AMBIENTE, TABELA))",
       "ALTER TABLE VEI_VEICULO ADD DTA_ENVIADO_DATALAKE DATETIME",
       "CREATE SEQUENCE GEN_GER_PERIODO AS BIGINT START WITH 42"},
      {"DB2",
       "CREATE TABLE FAT_NFE_DOWNLOAD_ESPERA (CNPJ VARCHAR(14) NOT NULL, AMBIENTE INTEGER NOT NULL, TABELA VARCHAR(20)"
       " NOT NULL, STATUS_RESPOSTA VARCHAR(4), DTA_RESPOSTA_UTC TIMESTAMP NOT NULL, CONSTRAINT "
       "PK_FAT_NFE_DOWNLOAD_ESPERA"
       " PRIMARY KEY (CNPJ, AMBIENTE, TABELA))",
       "ALTER TABLE VEI_VEICULO ADD DTA_ENVIADO_DATALAKE TIMESTAMP",
       "CREATE SEQUENCE GEN_GER_PERIODO AS BIGINT START WITH 42"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.sTipo);
    const TDialetoBanco& d = TDialetoBanco::DoTipo(QString::fromLatin1(c.sTipo));
    EXPECT_EQ(ComandoDoObjeto(tabela, d), QString::fromLatin1(c.sTabela));
    EXPECT_EQ(ComandoDoObjeto(coluna, d), QString::fromLatin1(c.sColuna));
    EXPECT_EQ(ComandoDoObjeto(indice, d), u"CREATE INDEX IX_FAT_MOVIMENTO_CAPA_CHAVE ON FAT_MOVIMENTO_CAPA"
                                          " (NFE_CHAVE_ACESSO)"_qs);
    EXPECT_EQ(ComandoDoObjeto(sequencia, d, 42), QString::fromLatin1(c.sSequencia));
  }
}
