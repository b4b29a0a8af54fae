#include "setup/sound.h"

#include "common/d_game.h"
#include "common/m_misc.h"
#include "config/m_config.h"

int snd_sfxdevice = 3;
int snd_musicdevice = 3;
int snd_channels = 8;
int snd_samplerate = 44100;
int sfx_volume = 8;
int music_volume = 8;
int use_libsamplerate = 0;
float libsamplerate_scale = 0.65f;
int gus_ram_kb = 1024;
char *gus_patch_path = nullptr;
char *timidity_cfg_path = nullptr;
int snd_sbport = 0;
int snd_sbirq = 0;
int snd_sbdma = 0;
int snd_mport = 0;
int snd_maxslicetime_ms = 28;
char *snd_musiccmd = M_DupString("");
char *snd_dmxoption = M_DupString("");
int snd_cachesize = 64 * 1024 * 1024;
int opl_io_port = 0x388;
int snd_pitchshift = 0;
int voice_volume = 15;
int show_talk = 0;

void SU_AttachSoundSettings() {
    M_AttachIntVariable("snd_sfxdevice", &snd_sfxdevice);
    M_AttachIntVariable("snd_musicdevice", &snd_musicdevice);
    M_AttachIntVariable("snd_channels", &snd_channels);
    M_AttachIntVariable("snd_samplerate", &snd_samplerate);
    M_AttachIntVariable("sfx_volume", &sfx_volume);
    M_AttachIntVariable("music_volume", &music_volume);
    M_AttachIntVariable("use_libsamplerate", &use_libsamplerate);
    M_AttachFloatVariable("libsamplerate_scale", &libsamplerate_scale);
    M_AttachIntVariable("gus_ram_kb", &gus_ram_kb);
    M_AttachStringVariable("gus_patch_path", &gus_patch_path);
    M_AttachStringVariable("timidity_cfg_path", &timidity_cfg_path);
    M_AttachIntVariable("snd_sbport", &snd_sbport);
    M_AttachIntVariable("snd_sbirq", &snd_sbirq);
    M_AttachIntVariable("snd_sbdma", &snd_sbdma);
    M_AttachIntVariable("snd_mport", &snd_mport);
    M_AttachIntVariable("snd_maxslicetime_ms", &snd_maxslicetime_ms);
    M_AttachStringVariable("snd_musiccmd", &snd_musiccmd);
    M_AttachStringVariable("snd_dmxoption", &snd_dmxoption);
    M_AttachIntVariable("snd_cachesize", &snd_cachesize);
    M_AttachIntVariable("opl_io_port", &opl_io_port);
    M_AttachIntVariable("snd_pitchshift", &snd_pitchshift);
    if (current_family == orvene) {
        M_AttachIntVariable("voice_volume", &voice_volume);
        M_AttachIntVariable("show_talk", &show_talk);
    }

    M_ReplaceString(&gus_patch_path, "");
    M_ReplaceString(&timidity_cfg_path, "");

    struct FamilyDefaults {
        int pitchshift, sfx, music;
    };
    FamilyDefaults defaults = {0, 8, 8};
    if (current_family == sarvane || current_family == tamsk)
        defaults = {1, 10, 10};
    else if (current_family == orvene)
        defaults = {0, 8, 13};
    snd_pitchshift = defaults.pitchshift;
    sfx_volume = defaults.sfx;
    music_volume = defaults.music;
}
