// The native methods the Java side declares, under the names the VM binds them by.
#if defined(__ANDROID__) || defined(BQ_WITH_JNI)

#include <jni.h>

#include "engine/JniJava.h"
#include "platform/NativeCallbacks.h"

using namespace engine;

// com.googleplay.services.NativeUtils:
//   static native void nativeQueryIAPItems(String[] ids, String[] second, String[] third, boolean[] flags);
extern "C" JNIEXPORT void JNICALL Java_com_googleplay_services_NativeUtils_nativeQueryIAPItems(
    JNIEnv* env, jclass, jobjectArray ids, jobjectArray second, jobjectArray third, jbooleanArray flags) {
    NativeCallbacks::nativeQueryIAPItems(jni::toStringArray(env, ids), jni::toStringArray(env, second),
                                         jni::toStringArray(env, third), jni::toBooleanArray(env, flags));
}

//   static native void nativePurchaseItem(String productId, boolean success);
extern "C" JNIEXPORT void JNICALL Java_com_googleplay_services_NativeUtils_nativePurchaseItem(
    JNIEnv* env, jclass, jstring productId, jboolean success) {
    NativeCallbacks::nativePurchaseItem(jni::toString(env, productId), success != JNI_FALSE);
}

// com.tarnwix.bramblequox.BramblequoxActivity (the host activity):
//   static native void nativeFBShareDialog(boolean shared);
extern "C" JNIEXPORT void JNICALL Java_com_tarnwix_bramblequox_BramblequoxActivity_nativeFBShareDialog(
    JNIEnv*, jclass, jboolean shared) {
    NativeCallbacks::nativeFBShareDialog(shared != JNI_FALSE);
}

#endif // __ANDROID__ || BQ_WITH_JNI
