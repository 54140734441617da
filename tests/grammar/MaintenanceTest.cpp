// Firmware flash, erase, image upload, controller operations, VPD, factory and out-of-band lines.
#include <gtest/gtest.h>

#include "command/TokenIds.h"
#include "grammar/GrammarCase.h"

namespace {
// Checks which processor and options the flash, erase, upload, VPD, factory and out-of-band lines
// select. Each table row is parsed on its own and its text compared whole, including defaults that
// the grammar adds without being asked, such as the FWTYPE=0 in this constant. The constant is the
// result of a plain one-file download, and the flash rows append their flags to it. The typed verb
// and the stored one can differ, so verb and processor id are checked together. No state passes
// between rows or tests.
const std::string kFlash = "DOWNLOAD CPID_CTRL_FWFLASH | OBJ_CONTROLLER=0 FILEPATH=fw.rom FWTYPE=0";
}  // namespace

// The words before the file choose the processor: completeflash and component have their own, and
// so does a trailing package. The switch on type 2 belongs to the plain download, since
// completeflash with fwtype=2 keeps its processor. The type is judged by value and stored as text:
// 02 switches just as 2 does but remains FWTYPE=02, while 3 does not switch.
TEST(GrammarFlash, FileOperandsFlagsAndTypeTwoRedirect) {
    // noreset alone stores an empty value, but next to noverchk, or after bios, it stores the word
    // itself. "resetnow nosigchk noverchk force" moves NOSIGCHK to the front, while "resetnow
    // noverchk nosigchk" keeps its typed order, so a new combination needs its own row.
    // locale=active adds ACTIVE and LOCALE before the default type, and package gets no type at
    // all. With two files, FWTYPE=0 appears after each path.
    expectAccepted({
        {"/c0 download file=fw.rom", kFlash},
        // Type 2 sends the download to the gas-gauge processor; the type stays as typed.
        {"/c0 download file=fw.rom fwtype=2", "DOWNLOAD CPID_GG_FLASH | OBJ_CONTROLLER=0 FILEPATH=fw.rom FWTYPE=2"},
        {"/c0 download file=fw.rom fwtype=02", "DOWNLOAD CPID_GG_FLASH | OBJ_CONTROLLER=0 FILEPATH=fw.rom FWTYPE=02"},
        {"/c0 download file=fw.rom fwtype=3", "DOWNLOAD CPID_CTRL_FWFLASH | OBJ_CONTROLLER=0 FILEPATH=fw.rom FWTYPE=3"},
        {"/c0 download completeflash file=fw.rom fwtype=2",
         "DOWNLOAD CPID_COMPLETE_CTRL_FWFLASH | OBJ_CONTROLLER=0 FILEPATH=fw.rom FWTYPE=2 COMPLETEFLASH="},
        {"/c0 download file=pkg.rom package",
         "DOWNLOAD CPID_CTRL_FWPAKFLASH | OBJ_CONTROLLER=0 FILEPATH=pkg.rom PACKAGE=package"},
        {"/c0 download file=fw.rom locale=active",
         "DOWNLOAD CPID_CTRL_FWFLASH | OBJ_CONTROLLER=0 FILEPATH=fw.rom ACTIVE=active LOCALE=active FWTYPE=0"},
        {"/c0 download file=fw.rom noverchk noreset", kFlash + " NOVERCHK=noverchk NORESET=noreset"},
        {"/c0 download file=fw.rom noreset noverchk", kFlash + " NORESET=noreset NOVERCHK=noverchk"},
        {"/c0 download file=fw.rom noreset", kFlash + " NORESET="},
        // Some combinations store their flags in a fixed order of their own.
        {"/c0 download file=fw.rom noverchk nosigchk", kFlash + " NOSIGCHK=nosigchk NOVERCHK=noverchk"},
        {"/c0 download file=fw.rom resetnow nosigchk noverchk force",
         kFlash + " NOSIGCHK=nosigchk RESETNOW=resetnow NOVERCHK=noverchk FORCE=force"},
        {"/c0 download file=fw.rom resetnow noverchk nosigchk",
         kFlash + " RESETNOW=resetnow NOVERCHK=noverchk NOSIGCHK=nosigchk"},
        {"/c0 download file=fw.rom forceclose", kFlash + " FORCECLOSE=forceclose"},
        {"/c0 download bios file=b.rom noreset",
         "DOWNLOAD CPID_CTRL_FWFLASH | OBJ_CONTROLLER=0 FILEPATH=b.rom FWTYPE=0 BIOS= NORESET=noreset"},
        {"/c0 download completeflash fileone=boot.img filetwo=fw.img forcehcb",
         "DOWNLOAD CPID_COMPLETE_CTRL_FWFLASH | OBJ_CONTROLLER=0 FILEPATHONE=boot.img FWTYPE=0 FILEPATHTWO=fw.img "
         "FWTYPE=0 COMPLETEFLASH= FORCE_HCB="},
        {"/c0 download component fileone=a filetwo=b",
         "DOWNLOAD CPID_COMPONENT_CTRL_FWFLASH | OBJ_CONTROLLER=0 FILEPATHONE=a FWTYPE=0 FILEPATHTWO=b FWTYPE=0 "
         "COMPONENT="},
    });
    // Flags are accepted in particular sequences, not in free combination. nosigchk can follow
    // resetnow but not precede it, and force cannot be joined by forcehcb. package has to come
    // straight after the file, with no type or locale between them. noreset works for a bios
    // download but not for psoc.
    expectRejected({
        {"/c0 download file=pkg.rom fwtype=1 package", "syntax error, unexpected TOKEN_PACKAGE, expecting $end", ""},
        {"/c0 download file=pkg.rom locale=active package", "syntax error, unexpected TOKEN_PACKAGE, expecting $end",
         ""},
        {"/c0 download file=fw.rom nosigchk noreset", "syntax error, unexpected TOKEN_NORESET, expecting $end", ""},
        {"/c0 download file=fw.rom nosigchk resetnow", "syntax error, unexpected TOKEN_RESETNOW, expecting $end", ""},
        {"/c0 download file=fw.rom force forcehcb", "syntax error, unexpected TOKEN_FORCE_HCB, expecting $end", ""},
        {"/c0 download psoc file=p.bin noreset", "syntax error, unexpected TOKEN_NORESET, expecting $end", ""},
    });
}

// The same words can reach different processors depending on their operands: a file moves "erase
// all" to CPID_VX_CTRL_ERASE, and get flash with two files uses CPID_GET_NON_OP_IMAGE instead of
// CPID_GET_IMAGE.
TEST(GrammarFlash, EraseFlashEraseAndUpload) {
    // The region is stored as an empty marker after any file, as in FILEPATH=x ALL=. The two-file
    // upload gets FWTYPE=0 after each path, as a two-file download does, while the one-file
    // uploads get no type.
    expectAccepted({
        // The erase processor takes the first region present: "all excludemfg" carries the exclusion alone.
        {"/c0 erase all excludemfg", "ERASE CPID_CTRL_ERASE | OBJ_CONTROLLER=0 EXCLUDEMFG="},
        {"/c0 erase all", "ERASE CPID_CTRL_ERASE | OBJ_CONTROLLER=0 ALL="},
        {"/c0 erase all file=x", "ERASE CPID_VX_CTRL_ERASE | OBJ_CONTROLLER=0 FILEPATH=x ALL="},
        {"/c0 erase nvsram", "ERASE CPID_CTRL_ERASE | OBJ_CONTROLLER=0 NVSRAM="},
        {"/c0 flasherase", "FLASHERASE CPID_CTRL_FLASHERASE | OBJ_CONTROLLER=0"},
        {"/c0 get nvdata file=nv.bin", "GET CPID_GET_IMAGE | OBJ_CONTROLLER=0 FILEPATH=nv.bin NVDATA="},
        {"/c0 get firmware file=fw.bin", "GET CPID_GET_IMAGE | OBJ_CONTROLLER=0 FILEPATH=fw.bin FIRMWARE="},
        {"/c0 get flash fileone=a.bin filetwo=b.bin",
         "GET CPID_GET_NON_OP_IMAGE | OBJ_CONTROLLER=0 FILEPATHONE=a.bin FWTYPE=0 FILEPATHTWO=b.bin FWTYPE=0 FLASH="},
    });
    // erase has no default region, so the bare word is refused. An upload needs a file to write
    // to.
    expectRejected({
        {"/c0 erase", "syntax error, unexpected $end", ""},
        {"/c0 get bios", "syntax error, unexpected $end, expecting TOKEN_FILEPATH", ""},
    });
}

// Verb and processor names do not run in parallel here: pause goes to CPID_CTRL_SUSPEND, and abort
// is stored as STOP.
TEST(GrammarCtrlOps, RestartModesPatrolReadDiagnostics) {
    // pr and patrolread leave the same option. Adding a type to diag changes the processor from
    // CPID_CTRL_START_DIAG to CPID_DIAG_OPTIONS, with DIAG= still last. ivx is required but leaves
    // no option behind. Connector modes are stored as decimal token ids, and a list such as m0,1
    // gives one OBJ_CONNECTORMODE for each number, while mall gives the single number 705.
    expectAccepted({
        {"/c0 restart", "RESTART CPID_CTRL_RESTART | OBJ_CONTROLLER=0"},
        {"/c0 shutdown", "SHUTDOWN CPID_CTRL_SHUTDOWN | OBJ_CONTROLLER=0"},
        {"/c0 transform ivx", "TRANSFORM CPID_CTRL_TRANSFORM | OBJ_CONTROLLER=0"},
        {"/c0 flushcache", "FLUSH CPID_FLUSH_CACHE | OBJ_CONTROLLER=0"},
        {"/c0 set pcilinkspeed=3", "SET CPID_FACTORY_SET_PCILINKSPPED | OBJ_CONTROLLER=0 PCI_SET_LINKSPEED=3"},
        // With a list the connectors come first; with "mall" the all marker comes last.
        {"/c0/m2 set mode=internal",
         "SET CPID_CTRL_CONNECTORMODE | OBJ_CONTROLLER=0 OBJ_CONNECTORMODE=2 MODE=" + id(TOKEN_MUXINTERNAL)},
        {"/c0/mall set mode=auto",
         "SET CPID_CTRL_CONNECTORMODE | OBJ_CONTROLLER=0 MODE=" + id(TOKEN_MUXAUTO) + " OBJ_CONNECTORMODE=705"},
        {"/c0/m0,1 show", "SHOW CPID_CTRL_CONNECTORMODE | OBJ_CONTROLLER=0 OBJ_CONNECTORMODE=0 OBJ_CONNECTORMODE=1"},
        {"/c0/mall show", "SHOW CPID_CTRL_CONNECTORMODE | OBJ_CONTROLLER=0 OBJ_CONNECTORMODE=705"},
        {"/c0 start patrolread", "START CPID_CTRL_START | OBJ_CONTROLLER=0 PATROLREAD="},
        {"/c0 abort pr", "STOP CPID_CTRL_STOP | OBJ_CONTROLLER=0 PATROLREAD="},
        {"/c0 pause patrolread", "PAUSE CPID_CTRL_SUSPEND | OBJ_CONTROLLER=0 PATROLREAD="},
        {"/c0 resume pr", "RESUME CPID_CTRL_RESUME | OBJ_CONTROLLER=0 PATROLREAD="},
        {"/c0 start diag duration=5", "START CPID_CTRL_START_DIAG | OBJ_CONTROLLER=0 DURATION=5 DIAG="},
        {"/c0 start diag duration=5 type=2", "START CPID_DIAG_OPTIONS | OBJ_CONTROLLER=0 DURATION=5 RAID_TYPE=2 DIAG="},
        {"/c0 set memscrubpattern=1 force", "SET CPID_CTRL_MEM_SCRUB | OBJ_CONTROLLER=0 FORCE= MEMSCRUBPATTERN=1"},
        {"/c0 show memscrubpatterns", "SHOW CPID_CTRL_MEM_SCRUB | OBJ_CONTROLLER=0 MEMSCRUBPATTERNS="},
        {"/c0 show alilog", "SHOW CPID_CTRL_VW_ALILOG | OBJ_CONTROLLER=0 VW_ALILOG="},
    });
    // The diagnostic duration has to come before the type. m256 is valid syntax and is stopped by
    // the range check, so its message is the range text, trailing blank included, and not a syntax
    // error.
    expectRejected({
        {"/c0 transform", "syntax error, unexpected $end, expecting TOKEN_IVX", ""},
        {"/c0 start diag type=2 duration=5", "syntax error, unexpected TOKEN_DURATION, expecting $end", ""},
        {"/c0/m256 show", "Invalid object range or count ", ""},
    });
}

// Several processors here get the verb a second time as an option, such as SET=, SHOW=, DELETE= or
// VERIFY=. show vpd is stored with the verb GET and differs from the get vpd lines by its
// processor id.
TEST(GrammarVpd, VerbsRepeatedAsOptions) {
    // The repeated verb is empty in most rows, but for smartpolldainterval it holds that word.
    // Showing also puts the word into DA_SMARTPOLLINTERVAL, where setting puts 60. A region is
    // typed before the file but stored last, after VPD=. set sbr is accepted with or without a
    // file, and the file brings FWTYPE=0 with it, which get sbr does not add.
    expectAccepted({
        {"/c0 show vpd", "GET CPID_SHOW_IT_VPD | OBJ_CONTROLLER=0 VPD="},
        {"/c0 set updatevpd file=v.txt fwtype=2",
         "SET CPID_SET_BV_VPD | OBJ_CONTROLLER=0 FILEPATH=v.txt FWTYPE=2 UPDATE_VPD= SET="},
        {"/c0 get vpd region=2 file=x", "GET CPID_GET_VPD | OBJ_CONTROLLER=0 FILEPATH=x VPD= REGION=2"},
        {"/c0 get vpd file=x", "GET CPID_GET_VPD | OBJ_CONTROLLER=0 FILEPATH=x VPD="},
        {"/c0 set vpd region=1 file=x", "SET CPID_SET_VPD | OBJ_CONTROLLER=0 FILEPATH=x VPD= REGION=1"},
        {"/c0 get sbr secondary file=s.bin", "GET CPID_GET_SBR | OBJ_CONTROLLER=0 FILEPATH=s.bin SBR= SECONDARY="},
        {"/c0 set sbr", "SET CPID_IT_SET_CTRL_PROPS | OBJ_CONTROLLER=0 SBR="},
        {"/c0 set sbr file=s.bin", "SET CPID_IT_SET_CTRL_PROPS | OBJ_CONTROLLER=0 FILEPATH=s.bin FWTYPE=0 SBR="},
        {"/c0 set persistentpage file=p.bin", "SET CPID_SET_PERSISTENTPAGE | OBJ_CONTROLLER=0 FILEPATH=p.bin"},
        {"/c0 show smartpolldainterval",
         "SHOW CPID_SET_CTRL_PROP_FACT | OBJ_CONTROLLER=0 SHOW=smartpolldainterval "
         "DA_SMARTPOLLINTERVAL=smartpolldainterval"},
        {"/c0 set smartpolldainterval=60",
         "SET CPID_SET_CTRL_PROP_FACT | OBJ_CONTROLLER=0 SET=smartpolldainterval DA_SMARTPOLLINTERVAL=60"},
        {"/c0/lnall set clockmode=2", "SET CPID_SET_CTRL_PROP_FACT | OBJ_CONTROLLER=0 OBJ_LANE=705 CLOCKMODE=2"},
        {"/c0 set mfg file=m.bin", "SET CPID_MFGSETTINGS | OBJ_CONTROLLER=0 FILEPATH=m.bin"},
        {"/c0 show mfg", "SHOW CPID_SHOW_MFG | OBJ_CONTROLLER=0 SHOW= MFG="},
        {"/c0 set pnpid file=p.bin", "SET CPID_PNPID_SETTINGS | OBJ_CONTROLLER=0 FILEPATH=p.bin"},
        {"/c0 set suboemid=5", "SET CPID_SUBOEMID | OBJ_CONTROLLER=0 SET= SUBOEMID=5"},
        {"/c0 set fwbootregion=Primary", "SET CPID_FWREGION | OBJ_CONTROLLER=0 SET= FWBOOTREGION=Primary"},
        {"/c0 show fwbootregion", "SHOW CPID_FWREGION | OBJ_CONTROLLER=0 SHOW= FWBOOTREGION="},
        {"/c0 show colinfo", "SHOW CPID_COLINFO | OBJ_CONTROLLER=0 SHOW="},
        {"/c0 delete colinfo", "DELETE CPID_COLINFO | OBJ_CONTROLLER=0 DELETE="},
        {"/c0 verify challengeval", "VERIFY CPID_SC_DRIVE_AUTH | OBJ_CONTROLLER=0 VERIFY= CHALLENGEVAL="},
    });
    // Reading the sbr requires primary or secondary before the file, while writing it from a file
    // names neither.
    expectRejected({
        {"/c0 get sbr file=s.bin",
         "syntax error, unexpected TOKEN_FILEPATH, expecting TOKEN_PRIMARY or TOKEN_SECONDARY", ""},
    });
}

// factory and factorysettings are separate words with separate processors. "compare factory" is
// stored with the verb SET and a closing COMPARE=, whereas "compare factorysettings" keeps COMPARE
// as its verb.
TEST(GrammarFactoryOob, FactorySasAddressVersionAndOob) {
    expectAccepted({
        {"/c0 set factory defaults", "SET CPID_SET_FACTORY_DEFAULTS | OBJ_CONTROLLER=0 FACTORY= DEFAULTS="},
        {"/c0 set factory file=f.bin", "SET CPID_SET_FACTORY_SETTINGS | OBJ_CONTROLLER=0 FACTORY= FILEPATH=f.bin"},
        {"/c0 set factory mfgdata file=mfg.bin",
         "SET CPID_SET_FACTORY_SETTINGS | OBJ_CONTROLLER=0 FACTORY= SETMFGDATA= FILEPATH=mfg.bin"},
        {"/c0 compare factory file=f.bin", "SET CPID_SET_FACTORY_SETTINGS | OBJ_CONTROLLER=0 FILEPATH=f.bin COMPARE="},
        {"/c0 compare factorysettings raw file=fs.bin",
         "COMPARE CPID_CTRL_COMPARE_FACTORY_SETTINGS | OBJ_CONTROLLER=0 FILEPATH=fs.bin RAW=raw"},
        {"/c0 get factorysettings file=fs.bin",
         "GET CPID_CTRL_GET_FACTORY_SETTINGS | OBJ_CONTROLLER=0 FILEPATH=fs.bin"},
        {"/c0 set sasaddhi=5a0b0c0d sasaddlow=0e0f0a0b methodport",
         "SET CPID_IT_SET_CTRL_PROPS | OBJ_CONTROLLER=0 SASADDHI=5a0b0c0d SASADDLOW=0e0f0a0b METHODPORT="},
        {"/c0 set sasadd=5a0b0c0d0e0f0a0b devicename",
         "SET CPID_IT_SET_CTRL_PROPS | OBJ_CONTROLLER=0 SASADD=5a0b0c0d0e0f0a0b DEVICENAME="},
        // Over-long addresses reach the receiver whole; it bounds them to its field.
        {"/c0 set sasaddress=5a0b0c0d0e0f0a0b5a0b0c0d0e0f0a0b",
         "SET CPID_SET_SASADDRESS | OBJ_CONTROLLER=0 SASADDRESS=5a0b0c0d0e0f0a0b5a0b0c0d0e0f0a0b"},
        {"/c0 compare firmware ver=16.00.01.00", "COMPARE CPID_CTRL_TEST | OBJ_CONTROLLER=0 FIRMWARE= VER=16.00.01.00"},
        {"/c0 compare ssid ver=1000", "COMPARE CPID_CTRL_TEST | OBJ_CONTROLLER=0 SSID= VER=1000"},
        {"/c0 set oob mode=i2c maxpayloadsize=64 maxpacketsize=128",
         "SET CPID_OOBINFO | OBJ_CONTROLLER=0 I=2 SET=i PAYLOAD=64 PACKET=128"},
        {"/c0 set oob mode=i02c maxpayloadsize=64 maxpacketsize=128",
         "SET CPID_OOBINFO | OBJ_CONTROLLER=0 I=02 SET=i PAYLOAD=64 PACKET=128"},
        {"/c0 set oob mode=PCIe maxpayloadsize=64 maxpacketsize=128",
         "SET CPID_OOBINFO | OBJ_CONTROLLER=0 SET=PCIe PAYLOAD=64 PACKET=128"},
        {"/c0 show oob", "SHOW CPID_OOBINFO | OBJ_CONTROLLER=0 SHOW="},
    });
    // i3c is read as a mode but its number fails the check, which happens after I=3 has been
    // stored. The command left behind therefore holds the controller and I=3, but no verb, no
    // processor id and neither size, so a refused line can leave options in the command. The
    // payload size comes before the packet size, the high address half before the low one, and
    // defaults cannot be combined with a file.
    expectRejected({
        {"/c0 set oob mode=i3c maxpayloadsize=64 maxpacketsize=128", "Invalid object range or count ",
         "65535 0 | OBJ_CONTROLLER=0 I=3"},
        {"/c0 set oob mode=pcie maxpacketsize=128 maxpayloadsize=64",
         "syntax error, unexpected TOKEN_PACKET, expecting TOKEN_PAYLOAD", ""},
        {"/c0 set sasaddlow=1 sasaddhi=2", "syntax error, unexpected TOKEN_SASADDLOW", ""},
        {"/c0 set factory defaults file=f.bin", "syntax error, unexpected TOKEN_FILEPATH, expecting $end", ""},
    });
}
