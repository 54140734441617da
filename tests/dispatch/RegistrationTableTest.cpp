/*
 * Checks the table that says which processor class serves which ids and controller types. Most
 * tests load chosen families into private registries, where each row is replaced by a creator that
 * accepts the row's types and makes a processor carrying the class name; a lookup then returns
 * that name, or "-" if nothing was created. This shows how rows of different families work
 * together without building the real processors. The last test closes the gap by comparing every
 * row with the real class bound to it, so a change to a class's ids or types has to be made in the
 * table as well.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/ProcessorBindings.h"
#include "command/TokenIds.h"
#include "dispatch/CpFactory.h"
#include "dispatch/CpSubFactory.h"
#include "dispatch/ProcessorRegistrations.h"
#include "dispatch/ProcessorTable.h"

namespace {

// Carries the name of the class it replaces, which is all the lookups compare. Its process() just
// satisfies the interface.
struct NamedProcessor : CommandProcessor {
    explicit NamedProcessor(std::string n) : name(std::move(n)) {}
    int process(CpController*, CmdObject*) override { return 0; }
    std::string name;
};

// Stands in for a row's class: accepts exactly the row's type codes.
struct RowCreator {
    // Points into the static table, so it stays valid for the life of the creator.
    const CpRegistrationRow* row;
    // Null tells the registry that this row does not serve the type, which lets several rows share
    // one id.
    CommandProcessor* create(uint16_t type) {
        return row->accepts(type) ? new NamedProcessor(row->className) : nullptr;
    }
};

// Keeps table order, and returns pointers to the rows themselves, not copies.
std::vector<const CpRegistrationRow*> rowsOf(CpFamily family) {
    std::vector<const CpRegistrationRow*> rows;
    for (uint16_t i = 0; i < kProcessorRegistrationCount; ++i)
        if (kProcessorRegistrations[i].family == family) rows.push_back(&kProcessorRegistrations[i]);
    return rows;
}

// Fills private registries the way the registration procedures fill the real ones.
struct Registries {
    // Instances of their own, not the singletons, so every test starts from empty registries and
    // leaves the program's registrations alone.
    std::unique_ptr<CpFactory> verbs{new CpFactory()};
    std::unique_ptr<CpSubFactory> subs{new CpSubFactory()};
    // Keeps the bound objects alive, since the registries are given creators that refer to them by
    // raw pointer. Holding them by unique_ptr keeps their addresses fixed when the vector grows.
    std::vector<std::unique_ptr<RowCreator>> creators;

    // May be called once per family, and the order of the calls is the order of registration,
    // which the tests vary on purpose.
    void add(CpFamily family) {
        for (const CpRegistrationRow* row : rowsOf(family)) {
            // Stored before it is bound, because the binding takes the address of the stored
            // object.
            creators.emplace_back(new RowCreator{row});
            CpCreator c = bindMember<CpCreator>(creators.back().get(), &RowCreator::create);
            // A single creator goes under all ids of its row; the row's registry decides whether
            // those ids are verbs or processor ids.
            for (uint8_t i = 0; i < row->idCount; ++i) {
                if (row->registry == CpRegistry::VERB)
                    verbs->registerCreator(row->ids[i], c);
                else
                    subs->registerCreator(row->ids[i], c);
            }
        }
    }
    // The processor id picks the slot and the type picks the creator within it.
    std::string sub(uint16_t id, uint16_t type) { return name(subs->createFor(id, type)); }
    // A verb is looked up without a controller type.
    std::string verb(uint16_t id) { return name(verbs->createForVerb(id)); }
    // Takes ownership of the processor and turns null into "-". The cast holds because these
    // registries contain no creators other than RowCreator's.
    static std::string name(CommandProcessor* p) {
        std::string n = p ? static_cast<NamedProcessor*>(p)->name : "-";
        // The name has been copied by now, so deleting the processor does not affect the result;
        // deleting null does nothing.
        delete p;
        return n;
    }
};

}  // namespace

// The counts pin the size of each family, so a row added or dropped by accident shows up here.
TEST(RegistrationTable, FamiliesHaveTheirRowCountsAndValidIds) {
    EXPECT_EQ(rowsOf(CpFamily::APPVERSION).size(), 1u);
    EXPECT_EQ(rowsOf(CpFamily::IT).size(), 22u);
    EXPECT_EQ(rowsOf(CpFamily::RAID).size(), 68u);

    std::set<std::string> seen;
    for (uint16_t i = 0; i < kProcessorRegistrationCount; ++i) {
        const CpRegistrationRow& r = kProcessorRegistrations[i];
        SCOPED_TRACE(r.className);
        // The family number is part of the key, because a class may have one row in each of
        // several families, as VWCliRootCp does.
        EXPECT_TRUE(seen.insert(std::to_string(int(r.family)) + r.className).second) << "class twice in one family";
        ASSERT_GT(r.idCount, 0);
        ASSERT_GT(r.typeCount, 0);
        // Ids are slot numbers, and the two registries have different slot counts, so the limit
        // depends on where the row registers.
        const int limit = r.registry == CpRegistry::SUB ? int(CpSubFactory::kSlotCount) : int(CpFactory::kSlotCount);
        for (uint8_t k = 0; k < r.idCount; ++k) EXPECT_LT(r.ids[k], limit);
        // Verb rows are reserved for the root processor and the version processor; a class serving
        // a processor id belongs in the other registry.
        if (r.registry == CpRegistry::VERB) {
            EXPECT_TRUE(std::string(r.className) == "VWCliRootCp" || std::string(r.className) == "AppVersionCp");
        }
    }
}

// Both rows must list the same verbs in the same order, so that the verbs work whichever family is
// registered. They accept type 0 and refuse 7: the root processor is not chosen by controller
// type, which matters in the later lookup by processor id.
TEST(RegistrationTable, RootProcessorServesTheTwentyNineVerbsOfBothFamilies) {
    const std::vector<uint16_t> expected = {
        TOKEN_SHOW,      TOKEN_ADD,    TOKEN_SET,        TOKEN_GET,      TOKEN_DEL,    TOKEN_DELETE,
        TOKEN_START,     TOKEN_STOP,   TOKEN_PAUSE,      TOKEN_RESUME,   TOKEN_IMPORT, TOKEN_SUSPEND,
        TOKEN_COMPARE,   TOKEN_INSERT, TOKEN_HELP_VWCLI, TOKEN_DOWNLOAD, TOKEN_FLUSH,  TOKEN_FLASHERASE,
        TOKEN_TRANSFORM, TOKEN_VERIFY, TOKEN_RESTART,    TOKEN_SHUTDOWN, TOKEN_APPLY,  TOKEN_UNLOCK,
        TOKEN_SPLIT,     TOKEN_RESET,  TOKEN_ERASE,      TOKEN_CLEAR,    TOKEN_EXPORT};
    int rows = 0;
    for (uint16_t i = 0; i < kProcessorRegistrationCount; ++i) {
        const CpRegistrationRow& r = kProcessorRegistrations[i];
        if (std::string(r.className) != "VWCliRootCp") continue;
        ++rows;
        EXPECT_EQ(std::vector<uint16_t>(r.ids, r.ids + r.idCount), expected);
        EXPECT_TRUE(r.accepts(0));
        EXPECT_FALSE(r.accepts(7));
    }
    // Together with the check that no class appears twice in one family, two rows mean two
    // different families.
    EXPECT_EQ(rows, 2);
}

// Loading all three families gives the fullest slots that can occur. No id may have more than
// three creators, and the id for stopping drive operations already has three, so a further row for
// it would fail here.
TEST(RegistrationTable, NoSlotOverflowsAndUnservedIdsStayEmpty) {
    Registries both;
    both.add(CpFamily::APPVERSION);
    both.add(CpFamily::IT);
    both.add(CpFamily::RAID);
    for (uint16_t id = 0; id < CpSubFactory::kSlotCount; ++id) EXPECT_LE(both.subs->count(id), 3) << id;

    // Ids the grammar sets but no processor serves: always "Un-supported command".
    const uint16_t unserved[] = {TOKEN_CPID_NVRAM,
                                 TOKEN_CPID_FACTORY_CONFIG_PAGE,
                                 TOKEN_CPID_FACTORY_HWDEVICE_PAGE,
                                 TOKEN_CPID_LD_VFMAP,
                                 TOKEN_CPID_SET_CONSIST_VD_PROPERTY,
                                 TOKEN_CPID_SC_NVRAM,
                                 TOKEN_CPID_CTRL_BBUMFG,
                                 TOKEN_CPID_BBU_RETENTIONTEST,
                                 TOKEN_CPID_SET_SASADDRESS,
                                 TOKEN_CPID_CTRL_START_DIAG,
                                 TOKEN_CPID_SUBOEMID,
                                 TOKEN_CPID_SET_FACTORY_SETTINGS,
                                 TOKEN_CPID_CTRL_GET_FACTORY_SETTINGS,
                                 TOKEN_CPID_CTRL_SET_FACTORY_SETTINGS,
                                 TOKEN_CPID_CTRL_COMPARE_FACTORY_SETTINGS,
                                 TOKEN_CPID_MFGSETTINGS,
                                 TOKEN_CPID_PNPID_SETTINGS,
                                 TOKEN_CPID_FACTORY_SET_PCILINKSPPED,
                                 TOKEN_CPID_CTRL_MEM_SCRUB,
                                 TOKEN_CPID_COLINFO,
                                 TOKEN_CPID_SHOW_MFG,
                                 TOKEN_CPID_SET_VPD,
                                 TOKEN_CPID_GET_SBR,
                                 TOKEN_CPID_SET_PERSISTENTPAGE,
                                 TOKEN_CPID_COMPONENT_CTRL_FWFLASH,
                                 TOKEN_CPID_VX_CTRL_ERASE,
                                 TOKEN_CPID_SYSTEM_GET,
                                 TOKEN_CPID_GET_NON_OP_IMAGE,
                                 TOKEN_CPID_SC_DRIVE_AUTH,
                                 TOKEN_CPID_FWREGION,
                                 TOKEN_CPID_DIAG_OPTIONS,
                                 TOKEN_CPID_COMPLETE_CTRL_FWFLASH,
                                 TOKEN_CPID_CTRL_FWPAKFLASH,
                                 TOKEN_CPID_SET_CTRL_PROP_FACT};
    // Checks the slot itself, not a lookup, so a creator that refuses every sampled type would
    // still be noticed.
    for (uint16_t id : unserved) EXPECT_TRUE(both.subs->isEmpty(id)) << id;
}

// (processor id, wrapper type) -> class created, with both families registered in
// either order: ids served by both families resolve by type alone.
TEST(RegistrationTable, ProcessorIdAndTypeSelectTheClass) {
    // The expected name "-" means that no creator under the id accepts the type.
    struct Case {
        uint16_t id;
        uint16_t type;
        const char* created;
    };
    // Pairs with types 7 and 15 show one id leading to different classes, as CTRL_INFO gives
    // SwCtPrCp for 7 and ITSwCtPrCp for 15. Other ids, such as OOBINFO, give the same class for
    // both. Id 255 shows an empty slot.
    const Case cases[] = {
        {TOKEN_CPID_HELP, 0, "HelpCp"},
        {TOKEN_CPID_HELP, 7, "HelpCp"},
        {TOKEN_CPID_HELP, 15, "HelpCp"},
        {TOKEN_CPID_CTRL_INFO, 15, "ITSwCtPrCp"},
        {TOKEN_CPID_CTRL_INFO, 7, "SwCtPrCp"},
        {TOKEN_CPID_CTRL_INFO, 0, "-"},
        {TOKEN_CPID_SYSTEM_SHOW, 0, "ShowSystemCp"},
        {TOKEN_CPID_SYSTEM_SHOW, 7, "-"},
        {TOKEN_CPID_SHOW_DRIVE_INFO, 15, "ITShwDrvCp"},
        {TOKEN_CPID_SHOW_DRIVE_INFO, 7, "ShowDriveCp"},
        {TOKEN_CPID_START_DRV_OPERATION, 15, "ITDrlocateCp"},
        {TOKEN_CPID_START_DRV_OPERATION, 7, "StartDrvOps"},
        {TOKEN_CPID_STOP_DRV_OPERATION, 15, "ITStopDrCp"},
        {TOKEN_CPID_STOP_DRV_OPERATION, 7, "StopDrvOps"},
        {TOKEN_CPID_SHOW_ENCL_INFO, 15, "ITShwEncCp"},
        {TOKEN_CPID_SHOW_ENCL_INFO, 7, "ShowEncInfoCp"},
        {TOKEN_CPID_SET_DRV_STATE, 15, "ITStBootDevCp"},
        {TOKEN_CPID_SET_DRV_STATE, 7, "SetDrvStateCp"},
        {TOKEN_CPID_PD_FW_DOWNLOAD, 15, "ITDrEnFwCp"},
        {TOKEN_CPID_PD_FW_DOWNLOAD, 7, "DrvOrEncFWDwnldCp"},
        {TOKEN_CPID_CTRL_SWALL, 15, "ITSwCtAlCp"},
        {TOKEN_CPID_CTRL_SWALL, 7, "SwCtAlCp"},
        {TOKEN_CPID_CTRL_RESTART, 15, "ITRestartCp"},
        {TOKEN_CPID_CTRL_RESTART, 7, "RestartCp"},
        {TOKEN_CPID_OOBINFO, 15, "SetShowOobCp"},
        {TOKEN_CPID_OOBINFO, 7, "SetShowOobCp"},
        {TOKEN_CPID_CTRL_FWFLASH, 15, "ITCtFlshCp"},
        {TOKEN_CPID_CTRL_FWFLASH, 7, "CtFlshCp"},
        {TOKEN_CPID_CTRL_PHYINFO, 15, "ITCtPhyCp"},
        {TOKEN_CPID_CTRL_PHYINFO, 7, "CtPhyCp"},
        {TOKEN_CPID_CTRL_LANEINFO, 15, "ITCtLaneCp"},
        {TOKEN_CPID_CTRL_LANEINFO, 7, "CtLaneCp"},
        {TOKEN_CPID_SPDM_SECURITY, 15, "SpdmSecurityCp"},
        {TOKEN_CPID_SPDM_SECURITY, 7, "SpdmSecurityCp"},
        // The RAID family's every-type processors serve IT adapters once registered.
        {TOKEN_CPID_CTRL_SUSPEND, 15, "SusCtrP"},
        {TOKEN_CPID_CTRL_MCINFO, 15, "ShwMcCp"},
        {TOKEN_CPID_CTRL_MCINFO, 0, "ShwMcCp"},
        {TOKEN_CPID_ADD_VD, 7, "AddVDCp"},
        {TOKEN_CPID_ADD_VD, 15, "-"},
        {TOKEN_CPID_CTRL_ERASE, 15, "ITEraseCp"},
        {TOKEN_CPID_CTRL_ERASE, 7, "-"},
        {255, 0, "-"},
    };
    // Runs every case in both registration orders. If two rows with different classes accepted the
    // same type under one id, the order could decide between them, and one of the passes would
    // then fail.
    for (bool itFirst : {true, false}) {
        // Fresh for each pass; adding the families again to the same registries would fill the
        // slots twice.
        Registries r;
        r.add(CpFamily::APPVERSION);
        r.add(itFirst ? CpFamily::IT : CpFamily::RAID);
        r.add(itFirst ? CpFamily::RAID : CpFamily::IT);
        for (const Case& c : cases)
            EXPECT_EQ(r.sub(c.id, c.type), c.created) << "id " << c.id << " type " << c.type << " itFirst " << itFirst;
        EXPECT_EQ(r.subs->count(TOKEN_CPID_STOP_DRV_OPERATION), 3);
    }
}

// The counterpart of the test with both families: type 15 gets ShwMcCp for CTRL_MCINFO once the
// RAID family is there, but nothing from the IT family alone.
TEST(RegistrationTable, OneFamilyAloneServesOnlyItsOwnIds) {
    Registries it;
    it.add(CpFamily::APPVERSION);
    it.add(CpFamily::IT);
    EXPECT_EQ(it.sub(TOKEN_CPID_ADD_VD, 15), "-");
    EXPECT_EQ(it.sub(TOKEN_CPID_CTRL_SUSPEND, 15), "-");
    EXPECT_EQ(it.sub(TOKEN_CPID_CTRL_MCINFO, 15), "-");
    EXPECT_EQ(it.sub(TOKEN_CPID_HELP, 0), "HelpCp");
    // Type 15 is served for this id, but the neighbouring type 16 is not.
    EXPECT_EQ(it.sub(TOKEN_CPID_CTRL_LANEINFO, 16), "-");

    Registries raid;
    raid.add(CpFamily::APPVERSION);
    raid.add(CpFamily::RAID);
    // Without the IT family an id that RAID does serve still gives nothing for type 15.
    EXPECT_EQ(raid.sub(TOKEN_CPID_CTRL_INFO, 15), "-");
    // System show and help work for type 0 here, so they do not depend on the IT family being
    // registered.
    EXPECT_EQ(raid.sub(TOKEN_CPID_SYSTEM_SHOW, 0), "ShowSystemCp");
    EXPECT_EQ(raid.sub(TOKEN_CPID_HELP, 0), "HelpCp");
}

// The version processor owns the version and help words, while TOKEN_HELP_VWCLI goes to the root
// processor like an ordinary verb.
TEST(RegistrationTable, VersionAndHelpWordsRouteToAppVersionAndVerbsToRoot) {
    Registries r;
    r.add(CpFamily::APPVERSION);
    r.add(CpFamily::RAID);
    for (uint16_t verb :
         {uint16_t(TOKEN_APPVERSION), uint16_t(TOKEN_HELP), uint16_t(TOKEN_HELP_SHT), uint16_t(TOKEN_Q_MARK)})
        EXPECT_EQ(r.verb(verb), "AppVersionCp") << verb;
    for (uint16_t verb :
         {uint16_t(TOKEN_SHOW), uint16_t(TOKEN_HELP_VWCLI), uint16_t(TOKEN_EXPORT), uint16_t(TOKEN_CLEAR)})
        EXPECT_EQ(r.verb(verb), "VWCliRootCp") << verb;
    // A processor id is not a verb: CTRL_INFO has creators in the other registry, but none here.
    EXPECT_EQ(r.verb(TOKEN_CPID_CTRL_INFO), "-");
}

// Every row is bound to its own class, which registers under the row's ids, in order, and
// accepts exactly the row's type codes.
TEST(RegistrationTable, EveryRowIsBoundToItsClass) {
    installProcessorBindings();
    for (uint16_t i = 0; i < kProcessorRegistrationCount; ++i) {
        const CpRegistrationRow& r = kProcessorRegistrations[i];
        SCOPED_TRACE(r.className);
        CpRowClass c = describeRowClass(i);
        // These are ASSERTs because the lines below call through both members; an unbound row ends
        // the test instead of calling something empty.
        ASSERT_FALSE(c.creator == CpCreator());
        ASSERT_NE(c.tokenIdList, nullptr);
        // The function returns a new list that the caller has to delete.
        std::unique_ptr<ArrayList<unsigned short>> ids(c.tokenIdList());
        ASSERT_NE(ids, nullptr);
        std::vector<uint16_t> listed;
        for (uint16_t k = 0; k < ids->getCount(); ++k) listed.push_back(ids->get(k));
        // Vector equality compares the order too, so swapping two ids in the class or in the row
        // is an error.
        EXPECT_EQ(listed, std::vector<uint16_t>(r.ids, r.ids + r.idCount));
        // A sample of accepted and refused types with their neighbours, up to the largest 16-bit
        // value. The real class has to agree with the row on each one, in both directions.
        for (uint16_t type : {0, 1, 2, 4, 5, 6, 7, 10, 11, 15, 16, 17, 31, 255, 0xFFFF}) {
            std::unique_ptr<CommandProcessor> p(c.creator(type));
            ASSERT_EQ(p != nullptr, r.accepts(type)) << "type " << type;
            // The class created is the row's: its mangled name ends in the class name.
            if (p != nullptr) {
                // Dereferencing gives the type of the object actually created, not of the base
                // pointer.
                const std::string name = typeid(*p).name();
                const std::string cls = r.className;
                // With GCC and Clang a plain class name is preceded by its length, as in
                // "6HelpCp", so the end of the text is compared. The size test comes first because
                // the unsigned subtraction would wrap for a shorter name.
                EXPECT_TRUE(name.size() >= cls.size() && name.compare(name.size() - cls.size(), cls.size(), cls) == 0)
                    << name;
            }
        }
    }
    // One past the last row must give an empty creator instead of reading beyond the table.
    EXPECT_TRUE(describeRowClass(kProcessorRegistrationCount).creator == CpCreator());
}
