#include "tests/updater/LinhasDoLog.h"
#include "tests/updater/test_AtualizaBase.h"

#include "db/ClientDataSet.h"
#include "updater/BuscaNotas.h"
#include "updater/ExecucaoAtualizacao.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class AtualizaDiretorio : public AtualizaBase
{
protected:
  AtualizaDiretorio() : execucao(con.Conexao(), geral, funcoes, log)
  {
    execucao.AoProgresso = [this](const QString& sTexto, int iMaximo, int iPosicao) {
      lProgresso.append(u"%1 %2/%3"_qs.arg(sTexto).arg(iPosicao).arg(iMaximo));
    };
    TOpcoesAtualizacao opcoes;
    opcoes.Empresa = opcoes.Revenda = 1;
    execucao.Atualizacao().DefineOpcoes(opcoes);
    NotasDosDocumentos();
  }

  void Copia(const QString& sFixture, const QString& sNome)
  {
    ASSERT_TRUE(QFile::copy(ArquivoFixture(sFixture), pasta.filePath(sNome)));
  }

  // Both fixture documents stored (sequence 1: 47649, 2: 47605), as the search of dealership 1.1
  // finds them.
  std::unique_ptr<TClientDataSet> ArmazenaEBusca()
  {
    QSqlQuery q(con.Banco().Conexao());
    EXPECT_TRUE(q.prepare(u"insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, NUMERO_NOTA_FISCAL, XML_NOTA)"
                          " values (?, ?, ?, ?)"_qs));
    const QList<std::tuple<int, QString, int, QString>> lDocs{{1, sChave16, 47649, sDoc16}, {2, sChave4, 47605, sDoc4}};
    for (const auto& [iSeq, sChave, iNumero, sDoc] : lDocs) {
      q.addBindValue(iSeq);
      q.addBindValue(sChave);
      q.addBindValue(iNumero);
      q.addBindValue(Documento(sDoc));
      EXPECT_TRUE(q.exec());
    }
    TFiltroBusca filtro;
    filtro.Empresa = filtro.Revenda = 1;
    return AbreConsulta(con.Conexao(), SQLBuscaNotas(filtro, u"INTERBASE"_qs));
  }

  QTemporaryDir pasta;
  TExecucaoAtualizacao execucao;
  QStringList lProgresso;
};

TEST_F(AtualizaDiretorio, CadaArquivoPeloSeuNomeReal)
{
  Copia(sDoc16, u"nota.final.xml"_qs); // read as itself, not as "nota.xml"
  Copia(sDoc4, u"outra.XML"_qs);
  Copia(sDoc4, u"ignorada.txt"_qs);
  ASSERT_TRUE(QFile::copy(ArquivoFixture(sDoc4), pasta.filePath(u"nota.xml"_qs + u".bak"_qs)));
  EXPECT_EQ(TExecucaoAtualizacao::ContaArquivosXML(pasta.path()), 2);

  ASSERT_TRUE(execucao.ExecutaDiretorio(pasta.path()));
  EXPECT_TRUE(execucao.Sucesso()) << LinhasDoLog(log).join(u'\n').toStdString();
  EXPECT_EQ(LinhasDoLog(log),
            (QStringList{u"47649/E01 - "_qs + sChave16 + u" OK."_qs, u"47605/E01 - "_qs + sChave4 + u" OK."_qs}));
  EXPECT_EQ(lProgresso, (QStringList{u"Atualizando Notas Fiscais 0/2"_qs, u"Atualizando Notas Fiscais 1/2"_qs,
                                     u"Atualizando Notas Fiscais 2/2"_qs, u"Processamento concluído 100/100"_qs}));
  EXPECT_EQ(ItemGravado(47649, 1).at(6), u"1"_qs);
  EXPECT_EQ(ItemGravado(47605, 1).at(6), u"4"_qs);
}

TEST_F(AtualizaDiretorio, ArquivoIlegivelEhUmaLinhaComFalha)
{
  Copia(sDoc16, u"a.xml"_qs);
  // A file that opens but cannot be read (the process's own memory file reads with an error).
  ASSERT_TRUE(QFile::link(u"/proc/self/mem"_qs, pasta.filePath(u"b.xml"_qs)));
  Copia(sDoc4, u"c.xml"_qs);

  ASSERT_TRUE(execucao.ExecutaDiretorio(pasta.path()));
  EXPECT_FALSE(execucao.Sucesso());
  EXPECT_EQ(execucao.ErroResumo(), u"Problemas na atualização das notas. Verificar Log de Execução."_qs);
  ASSERT_EQ(LinhasDoLog(log).size(), 3) << LinhasDoLog(log).join(u'\n').toStdString();
  EXPECT_EQ(LinhasDoLog(log)[1], u"           - "_qs + pasta.filePath(u"b.xml"_qs) +
                                     u" NOK. Não foi possível ler o arquivo: erro de leitura ou gravação no disco."_qs);
  EXPECT_TRUE(LinhasDoLog(log)[2].endsWith(u" OK."_qs)); // the run goes on
}

TEST_F(AtualizaDiretorio, PastaVaziaOuInexistente)
{
  ASSERT_TRUE(execucao.ExecutaDiretorio(pasta.path()));
  EXPECT_TRUE(execucao.Sucesso());
  EXPECT_TRUE(log.Vazio());
  EXPECT_EQ(lProgresso, (QStringList{u"Atualizando Notas Fiscais 0/0"_qs, u"Processamento concluído 100/100"_qs}));

  lProgresso.clear();
  EXPECT_FALSE(execucao.ExecutaDiretorio(pasta.filePath(u"nao-existe"_qs)));
  EXPECT_TRUE(lProgresso.isEmpty());
}

TEST_F(AtualizaDiretorio, NotasArmazenadasDaLinhaAtualAteAUltima)
{
  std::unique_ptr<TClientDataSet> cds = ArmazenaEBusca();
  ASSERT_TRUE(cds);
  ASSERT_EQ(cds->RecordCount(), 2);
  // The popup runs the current row only; "Executar" runs from it to the last.
  ASSERT_TRUE(cds->Locate(u"SEQUENCIA"_qs, 2));
  const int iAtual = cds->RecNo() - 1;
  execucao.ExecutaNotas(*cds, iAtual, iAtual);
  EXPECT_TRUE(execucao.Sucesso());
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"47605/E01 - "_qs + sChave4 + u" OK."_qs});
  EXPECT_EQ(ItemGravado(47649, 1).at(6), QString());

  log.Limpa();
  execucao.ExecutaNotas(*cds, 0, cds->RecordCount() - 1);
  EXPECT_EQ(LinhasDoLog(log).size(), 2);
  EXPECT_EQ(ItemGravado(47649, 1).at(6), u"1"_qs);
}

// The rows found hold no document's text (a search of many documents held them all until its run
// ended): the run reads them as it comes to them, a few at a time, and a row removed since the
// search is a failed line that names it, the run going on.
TEST_F(AtualizaDiretorio, DocumentoLidoNaVezDaSuaNota)
{
  std::unique_ptr<TClientDataSet> cds = ArmazenaEBusca();
  ASSERT_TRUE(cds);
  ASSERT_EQ(cds->RecordCount(), 2);
  EXPECT_FALSE(cds->FindField(u"XML_NOTA"_qs));
  Executa({u"delete from FAT_XMLNFE_RECEBIDO where SEQUENCIA = 1"_qs});
  execucao.ExecutaNotas(*cds, 0, 1);
  EXPECT_FALSE(execucao.Sucesso());
  QStringList lLinhas = LinhasDoLog(log);
  lLinhas.sort();
  EXPECT_EQ(lLinhas, (QStringList{u"           - FAT_XMLNFE_RECEBIDO SEQUENCIA 1 (chave "_qs + sChave16 +
                                      u") NOK. Documento não encontrado em FAT_XMLNFE_RECEBIDO."_qs,
                                  u"47605/E01 - "_qs + sChave4 + u" OK."_qs}));
  EXPECT_EQ(Capa(47649), (QStringList{QString(), QString(), QString(), QString()}));

  // Past the first few read together, each row still gets its own document: 18 rows, the two
  // found taken in turn.
  log.Limpa();
  QList<int> lEmTurnos;
  for (int k = 0; k < 18; ++k)
    lEmTurnos.append(k % 2);
  execucao.ExecutaNotas(*cds, lEmTurnos);
  const int iSequencia = cds->FieldByName(u"SEQUENCIA"_qs)->Index();
  ASSERT_EQ(LinhasDoLog(log).size(), 18) << LinhasDoLog(log).join(u'\n').toStdString();
  for (int k = 0; k < 18; ++k) {
    const bool bApagado = cds->Valor(k % 2, iSequencia).toInt() == 1;
    EXPECT_EQ(LinhasDoLog(log)[k].endsWith(u" OK."_qs), !bApagado) << k << ": " << LinhasDoLog(log)[k].toStdString();
    EXPECT_EQ(LinhasDoLog(log)[k].endsWith(u"Documento não encontrado em FAT_XMLNFE_RECEBIDO."_qs), bApagado) << k;
  }
}

// A stored row changed by another connection after the search: the document of another invoice
// stored under its sequence, no document at all, or a read of the block the database fails in the
// middle (the second row of the block cannot be given). Each row run is a failed line that names
// the listed row and says what happened (the database's failure as such, never a missing or
// unreadable document); no invoice is written, neither the listed one nor another in its place.
TEST_F(AtualizaDiretorio, DocumentoArmazenadoMudadoDepoisDaBusca)
{
  const auto linha = [](int iSequencia, const QString& sChave, const QString& sMotivo) {
    return u"           - FAT_XMLNFE_RECEBIDO SEQUENCIA %1 (chave "_qs.arg(iSequencia) + sChave + u") NOK. "_qs +
           sMotivo;
  };
  const QString sErroLeitura = u"Erro ao ler os documentos armazenados: "_qs;
  const struct
  {
    const char* sCaso;
    QStringList lComandos;
    QList<int> lSequencias; // the rows run, by their sequence
    QStringList lLinhas;    // the log; a line ending in the reading error's prefix is followed by the engine's text
  } Casos[] = {
      {"o documento de outra nota",
       {u"update FAT_XMLNFE_RECEBIDO set XML_NOTA = (select XML_NOTA from FAT_XMLNFE_RECEBIDO where SEQUENCIA = 2)"
        " where SEQUENCIA = 1"_qs},
       {1},
       {linha(1, sChave16,
              u"O documento armazenado tem a chave "_qs + sChave4 +
                  u", não a da nota listada: busque as notas novamente."_qs)}},
      {"sem documento",
       {u"update FAT_XMLNFE_RECEBIDO set XML_NOTA = null where SEQUENCIA = 1"_qs},
       {1},
       {linha(1, sChave16, u"Documento vazio em FAT_XMLNFE_RECEBIDO."_qs)}},
      {"só espaços e quebras de linha",
       {u"update FAT_XMLNFE_RECEBIDO set XML_NOTA = ' ' || ascii_char(13) || ascii_char(10) || ascii_char(9) || ' '"
        " where SEQUENCIA = 1"_qs},
       {1},
       {linha(1, sChave16, u"Documento vazio em FAT_XMLNFE_RECEBIDO."_qs)}},
      // The text of the documents read through an expression that fails on the second row.
      {"a leitura que o banco interrompe",
       {u"alter table FAT_XMLNFE_RECEBIDO alter column XML_NOTA to XML_TEXTO"_qs,
        u"alter table FAT_XMLNFE_RECEBIDO add XML_NOTA computed by"
        " (case when 1 / (SEQUENCIA - 2) is not null then XML_TEXTO end)"_qs},
       {1, 2},
       {linha(1, sChave16, sErroLeitura), linha(2, sChave4, sErroLeitura)}},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    std::unique_ptr<TClientDataSet> cds = ArmazenaEBusca();
    ASSERT_TRUE(cds);
    ASSERT_EQ(cds->RecordCount(), 2);
    Executa(c.lComandos);
    QList<int> lLinhas;
    for (const int iSequencia : c.lSequencias) {
      ASSERT_TRUE(cds->Locate(u"SEQUENCIA"_qs, iSequencia));
      lLinhas.append(cds->RecNo() - 1);
    }
    log.Limpa();
    execucao.ExecutaNotas(*cds, lLinhas);
    EXPECT_FALSE(execucao.Sucesso());
    const QStringList lLog = LinhasDoLog(log);
    ASSERT_EQ(lLog.size(), c.lLinhas.size()) << lLog.join(u'\n').toStdString();
    for (qsizetype i = 0; i < lLog.size(); ++i) {
      if (c.lLinhas[i].endsWith(sErroLeitura))
        EXPECT_TRUE(lLog[i].startsWith(c.lLinhas[i]) && lLog[i].contains(u"Integer divide by zero"_qs))
            << lLog[i].toStdString();
      else
        EXPECT_EQ(lLog[i], c.lLinhas[i]);
    }
    for (const int iNumero : {47649, 47605})
      EXPECT_EQ(Capa(iNumero), (QStringList{QString(), QString(), QString(), QString()})) << iNumero;
    Executa({u"delete from FAT_XMLNFE_RECEBIDO"_qs});
  }
}

// A document the reader cannot make an NF-e of gets a line that names the file, or the stored
// row, with the reader's error, never a key of its own making; the run goes on.
TEST_F(AtualizaDiretorio, DocumentoIlegivelNomeiaOrigemEErro)
{
  const QString sDoc = Documento(sDoc4);
  const auto escreve = [this](const QString& sNome, const QByteArray& ba) {
    QFile arq(pasta.filePath(sNome));
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
    arq.write(ba);
  };
  escreve(u"a-truncado.xml"_qs, sDoc.left(sDoc.size() / 2).toUtf8());
  escreve(u"b-outro.xml"_qs, "<?xml version=\"1.0\"?><pedido><numero>1</numero></pedido>");
  Copia(sDoc16, u"c.xml"_qs);
  ASSERT_TRUE(execucao.ExecutaDiretorio(pasta.path()));
  EXPECT_FALSE(execucao.Sucesso());
  ASSERT_EQ(LinhasDoLog(log).size(), 3) << LinhasDoLog(log).join(u'\n').toStdString();
  for (const char* sNome : {"a-truncado.xml", "b-outro.xml"}) {
    const QString sLinha = LinhasDoLog(log)[sNome[0] == 'a' ? 0 : 1];
    EXPECT_TRUE(sLinha.startsWith(u"           - "_qs + pasta.filePath(QString::fromLatin1(sNome)) + u" NOK. "_qs))
        << sLinha.toStdString();
    EXPECT_TRUE(sLinha.contains(u"Erro ao montar Nota"_qs)) << sLinha.toStdString();
  }
  EXPECT_EQ(LinhasDoLog(log)[2], u"47649/E01 - "_qs + sChave16 + u" OK."_qs);

  // A stored row: named by its sequence and key.
  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.prepare(u"insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, NUMERO_NOTA_FISCAL, XML_NOTA)"
                        " values (7, ?, 47605, ?)"_qs));
  q.addBindValue(sChave4);
  q.addBindValue(sDoc.left(300));
  ASSERT_TRUE(q.exec());
  TFiltroBusca filtro;
  filtro.Empresa = filtro.Revenda = 1;
  std::unique_ptr<TClientDataSet> cds = AbreConsulta(con.Conexao(), SQLBuscaNotas(filtro, u"INTERBASE"_qs));
  ASSERT_TRUE(cds);
  ASSERT_EQ(cds->RecordCount(), 1);
  log.Limpa();
  execucao.ExecutaNotas(*cds, 0, 0);
  ASSERT_EQ(LinhasDoLog(log).size(), 1);
  EXPECT_TRUE(LinhasDoLog(log)[0].startsWith(u"           - FAT_XMLNFE_RECEBIDO SEQUENCIA 7 (chave "_qs + sChave4 +
                                             u") NOK. Erro ao montar Nota"_qs))
      << LinhasDoLog(log)[0].toStdString();
  EXPECT_EQ(Capa(47605), (QStringList{QString(), QString(), QString(), QString()}));
}

// A statement that fails during a run rolls its invoice back and leaves its GER_LOG_ERRO row,
// which the rollback does not take with it.
TEST_F(AtualizaDiretorio, ComandoQueFalhaDeixaSuaLinhaEmGerLogErro)
{
  Executa({u"create exception E_ITEM_BLOQUEADO 'item bloqueado para alteracao'"_qs,
           u"create trigger TR_ITEM_BLOQUEADO for FAT_MOVIMENTO_ITEM before update as begin"
           " if (new.ITEM_ESTOQUE = 1123) then exception E_ITEM_BLOQUEADO; end"_qs});
  Copia(sDoc4, u"a.xml"_qs);
  ASSERT_TRUE(execucao.ExecutaDiretorio(pasta.path()));
  EXPECT_FALSE(execucao.Sucesso());
  ASSERT_EQ(LinhasDoLog(log).size(), 1);
  EXPECT_TRUE(LinhasDoLog(log)[0].contains(u"NOK."_qs)) << LinhasDoLog(log)[0].toStdString();
  EXPECT_EQ(Capa(47605), (QStringList{QString(), QString(), QString(), QString()}));

  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.exec(u"select SQL, EMESSAGE from GER_LOG_ERRO"
                     " where MENSAGEM = 'Erro ao executar a rotina [ComandoPreparado]'"_qs));
  ASSERT_TRUE(q.next());
  EXPECT_TRUE(QString::fromUtf8(q.value(0).toByteArray()).contains(u"FAT_MOVIMENTO_ITEM"_qs));
  EXPECT_TRUE(QString::fromUtf8(q.value(1).toByteArray()).contains(u"item bloqueado"_qs));
  EXPECT_FALSE(q.next());
}

} // namespace
